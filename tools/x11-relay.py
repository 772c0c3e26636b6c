#!/usr/bin/python3
"""Carries the connections to an X display into a network namespace that
cannot reach it, for tools/try.sh.

A network namespace of its own reaches the X server's socket file
(/tmp/.X11-unix/X<n>, a file is the same in every network namespace) but
neither its abstract socket (@/tmp/.X11-unix/X<n>, which belongs to the
network namespace the server runs in) nor its TCP port (a display reached
over the network or forwarded by ssh). For such a display:

  x11-relay.py serve --handoff PATH --target ADDRESS
      runs outside the namespace: waits on the socket file PATH for one
      listening socket, then relays every connection accepted on it to
      ADDRESS, the X server as the outside reaches it. Ends when the process
      that started it ends (it checks once a second) or on SIGTERM.
  x11-relay.py offer --handoff PATH --listen ADDRESS
      runs inside the namespace: listens on ADDRESS there, where the
      programs inside look for the display, hands that socket to the relay
      through PATH and ends.

An ADDRESS is "@name" (an abstract socket), "/path" (a socket file) or
"tcp:host:port". Besides the bytes, the relay carries the descriptors that
client and server pass each other (SCM_RIGHTS: shared-memory images, direct
rendering), so the display behaves inside as it does outside.
"""

import argparse
import os
import selectors
import signal
import socket
import sys
import time

CHUNK = 1 << 18
MAX_FDS = 64


def address_of(spec):
    if spec.startswith("@"):
        return socket.AF_UNIX, "\0" + spec[1:]
    if spec.startswith("tcp:"):
        host, _, port = spec[4:].rpartition(":")
        return socket.AF_INET, (host, int(port))
    return socket.AF_UNIX, spec


def connect(spec):
    family, address = address_of(spec)
    if family == socket.AF_INET:
        connection = socket.create_connection(address, timeout=10)
        connection.settimeout(None)
        return connection
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect(address)
    return connection


def listen(spec):
    family, address = address_of(spec)
    listener = socket.socket(family, socket.SOCK_STREAM)
    if family == socket.AF_INET:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(address)
    listener.listen(16)
    return listener


def offer(handoff, spec):
    listener = listen(spec)
    deadline = time.monotonic() + 10
    while True:
        channel = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            channel.connect(handoff)
            break
        except OSError:
            channel.close()
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)
    socket.send_fds(channel, [b"L"], [listener.fileno()])
    # The relay holds the socket once it answers.
    if channel.recv(1) != b"k":
        raise OSError("the relay did not take the display's socket")


def receive(sock):
    """Bytes and descriptors from a socket; (b"", []) at its end."""
    if sock.family == socket.AF_UNIX:
        data, fds, _, _ = socket.recv_fds(sock, CHUNK, MAX_FDS)
        return data, fds
    return sock.recv(CHUNK), []


def forward(sock, data, fds):
    if fds:
        # The descriptors go with the first bytes, as they came.
        data = data[socket.send_fds(sock, [data], fds):]
    if data:
        sock.sendall(data)


def serve(handoff, target):
    parent = os.getppid()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(handoff)
    server.listen(1)
    server.settimeout(1)
    listener = None
    while listener is None:
        if os.getppid() != parent:
            return
        try:
            channel, _ = server.accept()
        except socket.timeout:
            continue
        channel.settimeout(10)
        _, fds, _, _ = socket.recv_fds(channel, 1, 1)
        if fds:
            listener = socket.socket(fileno=fds[0])
            channel.sendall(b"k")
        channel.close()
    server.close()

    selector = selectors.DefaultSelector()
    selector.register(listener, selectors.EVENT_READ)
    peers = {}
    while os.getppid() == parent:
        for key, _ in selector.select(timeout=1):
            sock = key.fileobj
            if sock is listener:
                client, _ = listener.accept()
                try:
                    display = connect(target)
                except OSError:
                    client.close()
                    continue
                peers[client] = display
                peers[display] = client
                selector.register(client, selectors.EVENT_READ)
                selector.register(display, selectors.EVENT_READ)
                continue
            if sock not in peers:
                continue
            other = peers[sock]
            try:
                data, fds = receive(sock)
                if data or fds:
                    forward(other, data, fds)
            except OSError:
                data, fds = b"", []
            finally:
                for fd in fds:
                    os.close(fd)
            if not data and not fds:
                for end in (sock, other):
                    selector.unregister(end)
                    peers.pop(end, None)
                    end.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["serve", "offer"])
    parser.add_argument("--handoff", required=True)
    parser.add_argument("--target")
    parser.add_argument("--listen")
    arguments = parser.parse_args()
    if arguments.mode == "serve":
        if not arguments.target:
            parser.error("serve needs --target")
        serve(arguments.handoff, arguments.target)
    else:
        if not arguments.listen:
            parser.error("offer needs --listen")
        offer(arguments.handoff, arguments.listen)


if __name__ == "__main__":
    main()
