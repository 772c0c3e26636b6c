#!/usr/bin/env bash
# Tries KX9 Control without a unit: builds what is missing, then starts the
# simulated unit (kx9-sim, at 127.0.0.2) and the program together in a network
# namespace of their own, on the current display. Only loopback exists in
# that namespace, so nothing either of them sends reaches the network (the
# window's connection to the display aside); an interface there, leading
# nowhere, carries the simulated unit's address, so the program's
# discovery finds it ("Search for units"). The program's settings go to a
# private folder, removed afterwards: the user's own stay untouched. However
# it is stopped, both end: the window closed, Ctrl-C (SIGINT, also when the
# command was started with it ignored, as a script's background command is),
# SIGTERM, SIGHUP, or either of the two ending by itself. On a fresh clone it
# installs the packages first and builds only these two programs.
#   tools/try.sh [build-dir]
#
# The display is reached as the program would reach it: through its socket
# file when the X server has one; an X server on an abstract socket only, or
# on TCP (ssh forwarding), is outside the namespace's reach, so
# tools/x11-relay.py carries its connections in. XAUTHORITY and the display
# number stay as they are, so the X server's cookie still matches.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
readonly unit=127.0.0.2

say() { echo "try: $*" >&2; }

inside() {
  # Only ever here in the fresh namespaces the outer part made: another
  # network namespace than the caller's, and this shell their first process,
  # whose end takes every other process of the namespace with it.
  if [ "$$" != 1 ] || [ "$(readlink /proc/self/ns/net)" = "${KX9_TRY_OUTER_NETNS:-}" ]; then
    say "refusing to start outside a network namespace of its own"
    exit 1
  fi
  local build=$1 work=$2 handoff=$3 listen=$4
  ip link set lo up
  if ip -o link show up | grep -qv ': lo:'; then
    say "refusing to start: an interface besides loopback is up in the namespace"
    exit 1
  fi
  # Discovery asks the broadcast address of every adapter with a broadcast
  # flag, which loopback lacks: an interface holding the unit's address alone
  # (mask /32) makes that address the one asked. It leads nowhere.
  if ip link add kx9try type dummy 2>/dev/null || ip tuntap add dev kx9try mode tap 2>/dev/null; then
    ip addr add "$unit/32" dev kx9try
    ip link set kx9try up
  else
    say "discovery cannot reach the simulated unit here: on the unit list press \"Manual Entry\" and type $unit"
  fi
  if [ -n "$handoff" ]; then
    /usr/bin/python3 "$root/tools/x11-relay.py" offer --handoff "$handoff" --listen "$listen"
  fi

  local sim_out=$work/kx9-sim.out
  "$build/tests/sim/kx9-sim" --address "$unit" >"$sim_out" &
  local sim=$!
  trap 'kill "$sim" 2>/dev/null || true' EXIT
  local waited=0
  until grep -q '^ready' "$sim_out" 2>/dev/null; do
    if ! kill -0 "$sim" 2>/dev/null || [ "$waited" -ge 100 ]; then
      say "the simulated unit did not start"
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done

  say "the simulated unit \"KX9 Sim $unit\" answers at $unit: press \"Search for units\""
  XDG_DATA_HOME=$work/data "$build/proj.linux/kx9-control" &
  local program=$!
  # Whichever of the two ends first ends the other: this shell's end takes
  # every process of the namespace with it.
  local ended="" status=0
  wait -n -p ended "$program" "$sim" || status=$?
  if [ "$ended" != "$program" ]; then
    say "the simulated unit ended: the program ends with it"
    exit 1
  fi
  exit "$status"
}

if [ "${1:-}" = "--inside" ]; then
  shift
  inside "$@"
fi

# A shell that starts with a signal ignored cannot trap it, and a script's
# background command starts with SIGINT ignored: Ctrl-C would end the
# simulated unit alone. Started again with the stopping signals at their
# defaults, the traps below end both, however the command was started.
if [ -z "${KX9_TRY_SIGNALS:-}" ]; then
  KX9_TRY_SIGNALS=default exec env --default-signal=INT,TERM,HUP "$BASH" "$0" "$@"
fi

if [ -z "${DISPLAY:-}" ]; then
  say "no display (DISPLAY is not set): run it in a desktop session"
  exit 1
fi

build=${1:-$root/build}
# Only the two programs started here are built.
if [ -f "$build/build.ninja" ]; then
  cmake --build "$build" --target kx9-control kx9-sim
else
  bash "$root/tools/install-deps.sh"
  bash "$root/tools/build.sh" "$build" --target kx9-control --target kx9-sim
fi
build=$(cd "$build" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/kx9-try.XXXXXX")
relay=""
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  if [ -n "$relay" ]; then
    kill "$relay" 2>/dev/null || true
    wait "$relay" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data"

# Where the X server is, and whether the namespace reaches it.
handoff="" listen="" target=""
if [[ $DISPLAY =~ ^(unix)?:([0-9]+)(\.[0-9]+)?$ ]]; then
  if [ ! -S "/tmp/.X11-unix/X${BASH_REMATCH[2]}" ]; then
    target="@/tmp/.X11-unix/X${BASH_REMATCH[2]}"
    listen=$target
  fi
elif [[ $DISPLAY =~ ^([^/:]+):([0-9]+)(\.[0-9]+)?$ ]]; then
  target="tcp:${BASH_REMATCH[1]}:$((6000 + BASH_REMATCH[2]))"
  listen="tcp:127.0.0.1:$((6000 + BASH_REMATCH[2]))"
  DISPLAY="localhost:${BASH_REMATCH[2]}${BASH_REMATCH[3]}"
  export DISPLAY
fi
if [ -n "$target" ]; then
  handoff=$work/x11-handoff
  /usr/bin/python3 "$root/tools/x11-relay.py" serve --handoff "$handoff" --target "$target" &
  relay=$!
fi

KX9_TRY_OUTER_NETNS=$(readlink /proc/self/ns/net)
export KX9_TRY_OUTER_NETNS
if ! unshare --map-root-user --net true 2>/dev/null; then
  say "cannot make a network namespace (unshare --map-root-user --net): user namespaces are needed"
  exit 1
fi
# The namespace's first process dies with unshare (--kill-child) and takes
# every other process of the namespace with it: a signal to this script ends
# them all.
unshare --map-root-user --net --pid --fork --kill-child \
  "$BASH" "$root/tools/try.sh" --inside "$build" "$work" "$handoff" "$listen" &
inner=$!
for signal in INT TERM HUP; do
  # shellcheck disable=SC2064 # the signal's name goes in now
  trap "kill -KILL $inner 2>/dev/null || true; wait $inner 2>/dev/null || true; exit 1" "$signal"
done
status=0
wait "$inner" || status=$?
exit "$status"
