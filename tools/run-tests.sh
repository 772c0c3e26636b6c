#!/usr/bin/env bash
# Runs the whole test suite of a build folder inside a fresh network namespace
# (only loopback exists there, so no test can reach a real network); each
# rendering test starts an Xvfb display of its own (tools/with-xvfb.sh).
#   tools/run-tests.sh [build-dir] [extra ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}; shift || true
build=$(cd "$build" && pwd)

if [ -z "${KX9_IN_NETNS:-}" ]; then
  export KX9_IN_NETNS=1
  exec unshare --map-root-user --net "$0" "$build" "$@"
fi

ip link set lo up

export LIBGL_ALWAYS_SOFTWARE=1
export KX9_TEST_ARTIFACTS="${KX9_TEST_ARTIFACTS:-$build/test-artifacts}"
mkdir -p "$KX9_TEST_ARTIFACTS"

cd "$build"
# No test gets a second run: a test that runs out of time has hung, and its
# watchdog (tools/watchdog.py) prints where before it fails.
ctest --output-on-failure -j "$(nproc)" "$@"
