#!/usr/bin/env bash
# Runs one command on an X server of its own (Xvfb), so that a rendering test
# never shares a screen with another: no window of another test covers its
# read-back, and a server that a test leaves unusable takes no other test with
# it. Without Xvfb the command runs on the display it was given.
#   tools/with-xvfb.sh <command> [arguments...]
set -uo pipefail
if ! command -v Xvfb >/dev/null; then
  exec "$@"
fi
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp +extension GLX 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
display=""
read -r -t 20 display <"$fifo" || display=""
rm -f "$fifo"
if [ -z "$display" ]; then
  kill "$xvfb_pid" 2>/dev/null
  echo "with-xvfb: the X server did not start" >&2
  exit 1
fi
export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
