#!/usr/bin/python3
"""tools/with-xvfb.sh: the test's X server answers every new client, also after
an X server of another network namespace (another test run on the machine)
has come and gone on the same display number. Before, that server's socket
file replaced the test server's; once it left, the test server's next client
(a rendering test's next window) waited for an answer forever."""

import os
import socket
import struct
import subprocess
import sys
import unittest

WITH_XVFB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "with-xvfb.sh")
SKIPPED = 77


def answers(display, timeout):
    """Whether the X server takes a new client: the connection set-up, made
    the way Xlib makes it (the abstract socket first, then the socket file)."""
    request = struct.pack("<cxHHHHxx", b"l", 11, 0, 0, 0)
    for address in ("\0/tmp/.X11-unix/X%d" % display, "/tmp/.X11-unix/X%d" % display):
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.settimeout(timeout)
        try:
            client.connect(address)
        except OSError:
            client.close()
            continue
        try:
            client.sendall(request)
            return client.recv(1) == b"\x01"
        except OSError:
            return False
        finally:
            client.close()
    return False


def come_and_go(display):
    """Starts an X server in another network namespace on the same display
    number and stops it once it accepts clients. False when it could not start
    (a server elsewhere on the machine holds that number)."""
    ready_read, ready_write = os.pipe()
    server = subprocess.Popen(["unshare", "--net", "Xvfb", ":%d" % display, "-displayfd", str(ready_write),
                               "-nolisten", "tcp", "-screen", "0", "64x64x24"],
                              pass_fds=[ready_write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(ready_write)
    with os.fdopen(ready_read) as ready:
        started = ready.readline().strip() == str(display)
    server.terminate()
    server.wait(timeout=60)
    return started


def clients():
    """Runs on the test's X server (DISPLAY set by tools/with-xvfb.sh)."""
    display = int(os.environ["DISPLAY"].lstrip(":").split(".")[0])
    if not answers(display, 60):
        print("the X server did not answer its first client")
        return 1
    # The server resets when its last client leaves, as between two tests of
    # one rendering test program.
    if not come_and_go(display):
        print("no X server could be started on :%d in another namespace" % display)
        return SKIPPED
    for client in ("second", "third", "fourth"):
        if not answers(display, 20):
            print("the X server did not answer its %s client within 20 s, after a server of another "
                  "namespace came and went on :%d" % (client, display))
            return 1
    return 0


class WithXvfb(unittest.TestCase):
    def test_the_server_answers_new_clients_after_one_of_another_namespace_left_its_number(self):
        result = subprocess.run([WITH_XVFB, sys.executable, os.path.abspath(__file__), "--clients"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=110, check=False)
        output = result.stdout.decode(errors="replace")
        if result.returncode == SKIPPED:
            self.skipTest(output)
        self.assertEqual(0, result.returncode, output)


if __name__ == "__main__":
    if sys.argv[1:] == ["--clients"]:
        sys.exit(clients())
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(SKIPPED if result.skipped else 0)
