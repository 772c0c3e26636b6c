#!/usr/bin/env bash
# Installs every package, builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh" "$root/build"
bash "$root/tools/run-tests.sh" "$root/build"
