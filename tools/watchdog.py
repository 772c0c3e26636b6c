#!/usr/bin/python3
"""Runs one test with a time limit, so that a hang is a failure that says where.

    tools/watchdog.py <seconds> <command> [arguments...]
    KX9_WATCHDOG_SECONDS=<seconds> tools/watchdog.py <command> [arguments...]

CTest runs every test this way (cmake/KX9Helpers.cmake), with the limit in the
environment. The command runs with the watchdog's standard streams. When it
ends in time, the watchdog ends with its exit status. When the time is up,
the watchdog prints the thread stacks of every process of the test (the
command and all it started, the X server of a rendering test included) with
gdb, kills them all and fails. CTest's own time-out of the test is set above
this one, so the stacks are printed before CTest would kill the test without
them.
"""

import os
import re
import signal
import subprocess
import sys
import time

# Attaching and reading the symbols of one process; a loaded machine and a
# sanitizer build make it slow, a wedged process must not stall the dump.
GDB_SECONDS = 60
# Processes whose native stacks say nothing about the test.
INTERPRETERS = ("bash", "sh", "dash")


def children(pid):
    found = []
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/children") as f:
                found.extend(int(p) for p in f.read().split())
        except OSError:
            pass
    return found


def process_tree(root):
    """The process and all its descendants, parents first."""
    tree, todo = [], [root]
    while todo:
        pid = todo.pop(0)
        if pid in tree:
            continue
        tree.append(pid)
        todo.extend(children(pid))
    return tree


def describe(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            words = f.read().split(b"\0")
        return " ".join(w.decode(errors="replace") for w in words if w)
    except OSError:
        return "(gone)"


def executable(pid):
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        return ""


def print_stacks(pid):
    print(f"\n---- watchdog: threads of process {pid}: {describe(pid)}", flush=True)
    command = ["gdb", "-batch", "-nx", "-iex", "set debuginfod enabled off", "-p", str(pid),
               "-ex", "info threads", "-ex", "thread apply all bt"]
    try:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=GDB_SECONDS, check=False)
        print(result.stdout.decode(errors="replace"), flush=True)
    except FileNotFoundError:
        print("watchdog: gdb is not installed, no stacks", flush=True)
    except subprocess.TimeoutExpired:
        print(f"watchdog: gdb did not finish within {GDB_SECONDS} s", flush=True)


def kill_all(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def main():
    arguments = sys.argv[1:]
    environment = dict(os.environ)
    limit = environment.pop("KX9_WATCHDOG_SECONDS", None)
    if arguments and re.fullmatch(r"[0-9]+(\.[0-9]*)?", arguments[0]):
        limit = arguments.pop(0)
    if limit is None or not arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    limit = float(limit)
    command = arguments
    started = time.monotonic()
    test = subprocess.Popen(command, env=environment)

    def stop(signum, _frame):
        # CTest or a user ends the run: take the whole test with us.
        kill_all(reversed(process_tree(test.pid)))
        test.wait()
        sys.exit(128 + signum)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        status = test.wait(timeout=limit)
        return status if status >= 0 else 128 - status
    except subprocess.TimeoutExpired:
        pass

    tree = process_tree(test.pid)
    print(f"\nwatchdog: {' '.join(command)} did not finish within {limit:g} s; "
          f"the thread stacks of its {len(tree)} process(es) follow", flush=True)
    for pid in tree:
        if executable(pid) not in INTERPRETERS:
            print_stacks(pid)
    kill_all(reversed(process_tree(test.pid)))
    test.wait()
    print(f"watchdog: killed after {time.monotonic() - started:.0f} s: the test hung (stacks above)", flush=True)
    return 124


if __name__ == "__main__":
    sys.exit(main())
