#!/usr/bin/env bash
# Runs the whole test suite of a build folder inside a fresh network namespace
# (only loopback exists there, so no test can reach a real network), with an
# Xvfb display for the rendering tests.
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

xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if command -v Xvfb >/dev/null; then
  fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp +extension GLX 3>"$fifo" 2>/dev/null &
  xvfb_pid=$!
  read -r -t 20 display <"$fifo" || display=""
  rm -f "$fifo"
  if [ -n "$display" ]; then export DISPLAY=":$display"; fi
fi
export LIBGL_ALWAYS_SOFTWARE=1
export KX9_TEST_ARTIFACTS="${KX9_TEST_ARTIFACTS:-$build/test-artifacts}"
mkdir -p "$KX9_TEST_ARTIFACTS"

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
