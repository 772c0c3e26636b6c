#!/usr/bin/env bash
# Installs every package, builds and starts KX9 Control (run it in a desktop
# session: the program opens its window on the current display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh" "$root/build"
exec "$root/build/proj.linux/kx9-control"
