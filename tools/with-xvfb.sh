#!/usr/bin/env bash
# Runs one command on an X server of its own (Xvfb), so that a rendering test
# never shares a screen with another: no window of another test covers its
# read-back, and a server that a test leaves unusable takes no other test with
# it. Without Xvfb the command runs on the display it was given.
#   tools/with-xvfb.sh <command> [arguments...]
#
# The server never resets (-noreset) and listens on its abstract socket only
# (-nolisten unix), which belongs to the network namespace the tests run in.
# Each test of a rendering test program opens and closes its own window; the
# server used to reset whenever the last window closed, and the next test's
# window met a server in the middle of its reset: the connection was dropped,
# or, when the socket file /tmp/.X11-unix/X<n> had gone meanwhile, the server
# listened anew and never answered that window, which blocked in XOpenDisplay
# until the test timed out. The file goes whenever a server of another
# namespace (another test run on the machine) comes and goes on the same
# number: servers choosing a free number (-displayfd) see only their own
# namespace's abstract sockets, and take over the shared file.
set -uo pipefail
if ! command -v Xvfb >/dev/null; then
  exec "$@"
fi
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -nolisten unix -noreset +extension GLX 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
# The server ends with this script.
trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
display=""
# -displayfd tells the number once the server accepts clients.
read -r -t 60 display <"$fifo" || display=""
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "with-xvfb: the X server did not start within 60 s" >&2
  exit 1
fi
export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
