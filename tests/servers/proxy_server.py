#!/usr/bin/python3
"""Runs tinyproxy as the HTTP proxy of the tests.

Writes a configuration into --dir (listen on --address, a free port, log to
<dir>/tinyproxy.log, optional basic authentication), starts tinyproxy in the
foreground, waits until it accepts connections and prints "ready <port>" on
standard output. Ends tinyproxy when it is ended itself.
Run with /usr/bin/python3; loopback only.
"""
import argparse
import ctypes
import ipaddress
import os
import signal
import socket
import subprocess
import sys
import time


def end_with_parent():
    # tinyproxy must not outlive this wrapper, even when the wrapper is killed.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def free_port(address):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind((address, 0))
        return probe.getsockname()[1]


def accepts(address, port):
    try:
        with socket.create_connection((address, port), timeout=0.2):
            return True
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--dir", required=True)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--tinyproxy", default="/usr/bin/tinyproxy")
    args = parser.parse_args()
    if not ipaddress.ip_address(args.address).is_loopback:
        sys.exit("loopback addresses only")

    os.makedirs(args.dir, exist_ok=True)
    port = free_port(args.address)
    config = os.path.join(args.dir, "tinyproxy.conf")
    with open(config, "w") as f:
        f.write('Port %d\nListen %s\nTimeout 30\nLogFile "%s"\nLogLevel Info\n'
                'MaxClients 20\nAllow 127.0.0.0/8\n'
                % (port, args.address, os.path.join(args.dir, "tinyproxy.log")))
        if args.user:
            f.write("BasicAuth %s %s\n" % (args.user, args.password))

    proxy = subprocess.Popen([args.tinyproxy, "-d", "-c", config], preexec_fn=end_with_parent,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # Ending the wrapper ends tinyproxy at once: it holds nothing worth a clean
    # shutdown here. The handler only kills; the wait below reaps it.
    signal.signal(signal.SIGTERM, lambda *_: proxy.kill())
    signal.signal(signal.SIGINT, lambda *_: proxy.kill())
    deadline = time.monotonic() + 10
    while not accepts(args.address, port):
        if proxy.poll() is not None or time.monotonic() > deadline:
            proxy.kill()
            proxy.wait()
            sys.exit(1)
        time.sleep(0.02)
    print("ready %d" % port, flush=True)
    proxy.wait()


if __name__ == "__main__":
    main()
