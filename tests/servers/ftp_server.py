#!/usr/bin/python3
"""FTP server standing in for the unit's file store in the tests.

Serves --root to one user (full rights), logs every command it receives to
--log (one line each, the password masked) and prints "ready <port>" on
standard output once it listens. Exit code 3: the address is taken.
Run with /usr/bin/python3 (Debian's python3-pyftpdlib); loopback only.
"""
import argparse
import errno
import ipaddress
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=21)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="bg5rrd")
    parser.add_argument("--password", default="rigtower!735")
    parser.add_argument("--log", default="")
    args = parser.parse_args()
    if not ipaddress.ip_address(args.address).is_loopback:
        sys.exit("loopback addresses only")

    logging.basicConfig(level=logging.ERROR)
    log = open(args.log, "a", buffering=1) if args.log else None

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            if log is not None:
                log.write(("PASS ***" if cmd == "PASS" else line) + "\n")
            return super().pre_process_command(line, cmd, arg)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    Handler.banner = "kx9 test file store"
    Handler.permit_foreign_addresses = False
    try:
        server = FTPServer((args.address, args.port), Handler)
    except OSError as error:
        sys.exit(3 if error.errno == errno.EADDRINUSE else 1)
    print("ready %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
