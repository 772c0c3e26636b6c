#!/usr/bin/python3
"""tools/watchdog.py: a command that ends in time keeps its exit status; a
command that hangs fails, with the thread stacks of all its processes, and
none of them is left running."""

import os
import re
import subprocess
import sys
import unittest

WATCHDOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "watchdog.py")


def running(pid):
    """Alive and not a zombie (a killed process waits for its reaper)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def watch(seconds, *command, limit_in_environment=False):
    """Runs the watchdog with the limit on its command line, or in its
    environment as CTest gives it."""
    environment = dict(os.environ)
    arguments = [WATCHDOG, *command]
    if limit_in_environment:
        environment["KX9_WATCHDOG_SECONDS"] = str(seconds)
    else:
        arguments.insert(1, str(seconds))
    return subprocess.run(arguments, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300,
                          check=False)


class Watchdog(unittest.TestCase):
    def test_a_command_that_ends_in_time_keeps_its_exit_status(self):
        cases = [("exit 0", 0), ("exit 3", 3), ("kill -SEGV $$", 128 + 11)]
        for script, status in cases:
            with self.subTest(script=script):
                result = watch(60, "/bin/sh", "-c", script)
                self.assertEqual(status, result.returncode, result.stdout.decode(errors="replace"))
                self.assertNotIn(b"watchdog", result.stdout)

    def test_a_hung_command_fails_with_the_stacks_of_all_its_processes(self):
        # A child that hangs, and a grandchild of it that hangs too.
        result = watch(2, "/bin/sh", "-c", "sleep 600 & exec sleep 601", limit_in_environment=True)
        output = result.stdout.decode(errors="replace")
        self.assertEqual(124, result.returncode, output)
        self.assertIn("did not finish within 2 s", output)
        dumped = re.findall(r"threads of process (\d+): sleep (60[01])", output)
        self.assertEqual(["600", "601"], sorted(seconds for _, seconds in dumped), output)
        # Where each one hangs: gdb attached and walked each stack.
        self.assertEqual(2, len(re.findall(r"^#0 .*nanosleep", output, re.MULTILINE)), output)
        self.assertEqual(2, len(re.findall(r"^#1 ", output, re.MULTILINE)), output)
        for pid, _ in dumped:
            self.assertFalse(running(pid), f"process {pid} is still running")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
