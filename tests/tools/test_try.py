#!/usr/bin/python3
"""tools/try.sh, the README's way to try the program without a unit. On a
fresh clone it installs the packages first and then builds only the two
programs it starts (it built every target, tests and benchmarks included,
twice the steps). However it is stopped, the program and the simulated unit
both end, and its private folder goes: SIGINT, also when the command was
started with SIGINT ignored as a script's background command is (then only
the simulated unit ended, and the program ran on against a dead unit), and
sent to the command alone or to its whole process group as Ctrl-C does;
SIGTERM; SIGHUP; and the simulated unit ending by itself. The window's close
is tested with the program's window (program_window_test).

    test_try.py <build-dir>     on an X display of its own (tools/with-xvfb.sh)
"""

import itertools
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TRY = os.path.join(ROOT, "tools", "try.sh")
BUILD = ""
SKIPPED = 77
TARGETS = {"kx9-control", "kx9-sim"}

# Bounds for what the tests wait on; only reached when something is wrong.
START_SECONDS = 90  # the build's check, the namespace, the unit, the program
END_SECONDS = 10


def wait_for(condition, seconds):
    """Polls `condition` until it holds or the time is up; its last value."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(0.02)


def processes_with(entry):
    """{pid: name} of the processes whose environment holds `entry`."""
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as environ:
                variables = environ.read().split(b"\0")
            if entry.encode() not in variables:
                continue
            with open("/proc/%s/comm" % pid) as comm:
                found[int(pid)] = comm.read().strip()
        except OSError:
            continue  # gone meanwhile, or not ours to read
    return found


def text(printed):
    return b"".join(printed).decode(errors="replace")


def targets_of(words):
    """The targets a cmake command line names after --target."""
    named = set()
    taking = False
    for word in words:
        if word == "--target":
            taking = True
        elif word.startswith("-"):
            taking = False
        elif taking:
            named.add(word)
    return named


STUB = """#!/bin/bash
echo "$(basename "$0") $*" >>"$KX9_TRY_LOG"
if [ "$(basename "$0")" = cmake ]; then
  if [ "$1" = -S ]; then mkdir -p "$4"; fi
  # Stops the command once it has asked for its build.
  if [ "$1" = --build ]; then exit 3; fi
fi
exit 0
"""


class BuildsWhatItStarts(unittest.TestCase):
    """Which packages and targets the command asks for, through stand-ins for
    apt-get and cmake: nothing is installed, and nothing built."""

    def asked(self, fresh):
        with tempfile.TemporaryDirectory() as scratch:
            stubs = os.path.join(scratch, "bin")
            os.mkdir(stubs)
            for name in ("apt-get", "sudo", "cmake"):
                path = os.path.join(stubs, name)
                with open(path, "w") as stub:
                    stub.write(STUB)
                os.chmod(path, 0o755)
            build = os.path.join(scratch, "build")
            if not fresh:
                os.mkdir(build)
                open(os.path.join(build, "build.ninja"), "w").close()
            log = os.path.join(scratch, "log")
            environment = dict(os.environ, PATH=stubs + os.pathsep + os.environ["PATH"], KX9_TRY_LOG=log)
            subprocess.run(["bash", TRY, build], env=environment, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60, check=False)
            with open(log) as lines:
                return build, [line.split() for line in lines]

    def test_a_fresh_clone_installs_the_packages_then_builds_only_the_two_programs(self):
        build, asked = self.asked(fresh=True)
        self.assertGreaterEqual(len(asked), 4, asked)
        self.assertEqual(["apt-get", "update"], asked[0][:2])
        self.assertEqual(["apt-get", "install"], asked[1][:2])
        configure, make = asked[2], asked[3]
        self.assertEqual(["cmake", "-S", ROOT, "-B", build], configure[:5])
        self.assertEqual(set(), targets_of(configure))
        self.assertEqual(["cmake", "--build", build], make[:3])
        self.assertEqual(TARGETS, targets_of(make))

    def test_a_build_folder_in_use_builds_the_two_programs_without_installing(self):
        build, asked = self.asked(fresh=False)
        self.assertEqual(1, len(asked), asked)
        self.assertEqual(["cmake", "--build", build], asked[0][:3])
        self.assertEqual(TARGETS, targets_of(asked[0]))


class EndsBothHoweverItIsStopped(unittest.TestCase):
    """The real command on this build and this display, in its own namespaces."""

    runs = itertools.count()

    def start(self, ignore_interrupts):
        """Starts the command, in a process group of its own as a shell runs
        a job, and returns once the program has opened and the unit answers:
        the command, the mark its processes carry, its temporary folder and
        what it printed so far."""
        scratch = tempfile.mkdtemp()
        value = "%d.%d" % (os.getpid(), next(self.runs))
        mark = "KX9_TRY_TEST=" + value
        environment = dict(os.environ, TMPDIR=scratch, KX9_TRY_TEST=value)

        def child():
            if ignore_interrupts:
                signal.signal(signal.SIGINT, signal.SIG_IGN)

        command = subprocess.Popen(["bash", TRY, BUILD], env=environment, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=child)
        self.runs_to_end.append((command, mark, scratch))
        printed = []
        reader = threading.Thread(target=lambda: printed.extend(iter(command.stdout.readline, b"")), daemon=True)
        reader.start()
        started = wait_for(lambda: {"kx9-control", "kx9-sim"} <= set(processes_with(mark).values()) and
                           any(line.startswith(b"Layout=1") for line in printed), START_SECONDS)
        self.assertTrue(started, "the program and the unit did not start: %s" % text(printed))
        return command, mark, scratch, printed

    def setUp(self):
        self.runs_to_end = []

    def tearDown(self):
        while self.runs_to_end:
            self.end(*self.runs_to_end.pop())

    @staticmethod
    def end(command, mark, scratch):
        """Whatever a case left running goes."""
        if command.poll() is None:
            os.killpg(command.pid, signal.SIGKILL)
            command.wait()
        for pid in processes_with(mark):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        command.stdout.close()
        shutil.rmtree(scratch, ignore_errors=True)

    def test_every_way_of_stopping_ends_the_program_and_the_unit(self):
        def the_unit_ends(command, running):
            os.kill(next(pid for pid, name in running.items() if name == "kx9-sim"), signal.SIGKILL)

        stops = [
            ("SIGINT to the command, started with SIGINT ignored", True,
             lambda command, running: os.kill(command.pid, signal.SIGINT)),
            ("Ctrl-C (SIGINT to the process group), started with SIGINT ignored", True,
             lambda command, running: os.killpg(command.pid, signal.SIGINT)),
            ("SIGTERM", False, lambda command, running: os.kill(command.pid, signal.SIGTERM)),
            ("SIGHUP", False, lambda command, running: os.kill(command.pid, signal.SIGHUP)),
            ("the simulated unit ends", False, the_unit_ends),
        ]
        for what, ignore_interrupts, stop in stops:
            with self.subTest(what):
                command, mark, scratch, printed = self.start(ignore_interrupts)
                stop(command, processes_with(mark))
                try:
                    command.wait(timeout=END_SECONDS)
                except subprocess.TimeoutExpired:
                    self.fail("the command still runs: %s" % text(printed))
                self.assertTrue(wait_for(lambda: not processes_with(mark), END_SECONDS),
                                "still running: %s" % processes_with(mark))
                self.assertEqual([], os.listdir(scratch), "its private folder is left")
            self.tearDown()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    BUILD = os.path.abspath(sys.argv[1])
    programs = [os.path.join(BUILD, "proj.linux", "kx9-control"), os.path.join(BUILD, "tests", "sim", "kx9-sim")]
    if not os.environ.get("DISPLAY") or not all(os.access(p, os.X_OK) for p in programs):
        print("needs a display and the built program and simulated unit in %s" % BUILD)
        sys.exit(SKIPPED)
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
