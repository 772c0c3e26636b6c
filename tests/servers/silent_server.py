#!/usr/bin/python3
"""A peer that accepts connections and never answers: the unit or store that
hangs, or a proxy that must never be asked (--log gets a line "connection"
for every connection accepted). Prints "ready <port>" once it listens; exit
code 3: the address is taken. Run with /usr/bin/python3; loopback only.
"""
import argparse
import errno
import ipaddress
import socket
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log", default="")
    args = parser.parse_args()
    if not ipaddress.ip_address(args.address).is_loopback:
        sys.exit("loopback addresses only")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        listener.bind((args.address, args.port))
    except OSError as error:
        sys.exit(3 if error.errno == errno.EADDRINUSE else 1)
    listener.listen(16)
    print("ready %d" % listener.getsockname()[1], flush=True)
    held = []
    try:
        while True:
            connection, _ = listener.accept()
            if args.log:
                with open(args.log, "a") as log:
                    log.write("connection\n")
            held.append(connection)  # kept open, never read or written
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
