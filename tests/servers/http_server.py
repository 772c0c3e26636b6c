#!/usr/bin/python3
"""HTTP server standing in for the cloud store in the tests.

Serves the files under --root, logs one line per request to --log
("<method> <target> via=<Via header or ->") and prints "ready <port>" on
standard output once it listens. Exit code 3: the address is taken.

A file <name>.cut beside <name> holding a number N makes the server announce
the whole length of <name> but send only its first N bytes and close: a
transfer interrupted half-way. A file <name>.stall holding N announces the
whole length, sends the first N bytes and then holds the connection open
without sending more: a store that stalls. A file <name>.status holding an
HTTP status code answers every request for <name> with that status and a
small error page of announced length, and no Location (a redirect with
nowhere to go); holding the code and the word "file" ("206 file"), with the
bytes of <name> instead, of announced length (a 206 with a Content-Range, as
a range answer has it). A file <name>.gzip sends <name> compressed with gzip,
"Content-Encoding: gzip" and the compressed length, whatever the request
asked for. A file <name>.redirect holding a path answers "302 Found" with
that path as its Location. A file <name>.trickle holding R (or "R N")
announces the whole length of <name>, sends its first N bytes at once and
the rest at R bytes a second: a store that trickles. A file <name>.unsized sends <name>
without announcing its length, so its end shows only as the connection
closing: whole when the file is empty, else only the first N bytes it holds
(a store or proxy that went away half-way). A file <name>.chunked sends
<name> in chunks (HTTP/1.1, no length): whole, with its last chunk, when the
file is empty; else only the chunks of its first N bytes, and then the
connection closes without the last chunk.
Run with /usr/bin/python3; loopback only.
"""
import argparse
import errno
import gzip
import http.server
import ipaddress
import os
import sys
import threading
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", default="")
    args = parser.parse_args()
    if not ipaddress.ip_address(args.address).is_loopback:
        sys.exit("loopback addresses only")
    log = open(args.log, "a", buffering=1) if args.log else None
    stop = threading.Event()  # a stalled answer waits on it until the server ends

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **kw):
            super().__init__(*a, directory=args.root, **kw)

        def do_GET(self):
            if log is not None:
                log.write("%s %s via=%s\n" % (self.command, self.path, self.headers.get("Via", "-")))
            local = self.translate_path(urllib.parse.urlsplit(self.path).path)
            if os.path.isfile(local + ".status"):
                self.send_status(local)
            elif os.path.isfile(local + ".redirect"):
                self.send_redirect(local)
            elif os.path.isfile(local + ".cut"):
                self.send_part(local, ".cut")
            elif os.path.isfile(local + ".stall"):
                self.send_part(local, ".stall")
                stop.wait()
            elif os.path.isfile(local + ".trickle"):
                self.send_trickle(local)
            elif os.path.isfile(local + ".unsized"):
                self.send_unsized(local)
            elif os.path.isfile(local + ".chunked"):
                self.send_chunked(local)
            elif os.path.isfile(local + ".gzip"):
                self.send_gzip(local)
            else:
                super().do_GET()

        def send_status(self, local):
            with open(local + ".status") as f:
                words = f.read().split()
            code = int(words[0])
            if words[1:] == ["file"]:
                with open(local, "rb") as f:
                    page = f.read()
                content_type = "application/octet-stream"
            else:
                page = ("<html><body>Error %d</body></html>\n" % code).encode()
                content_type = "text/html"
            self.send_response(code)
            self.send_header("Content-Type", content_type)
            if code == 206:
                self.send_header("Content-Range", "bytes 0-%d/%d" % (len(page) - 1, 2 * len(page)))
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)

        def send_trickle(self, local):
            with open(local + ".trickle") as f:
                words = f.read().split()
            rate = int(words[0])
            first = int(words[1]) if len(words) > 1 else 0
            data = self.announce_whole(local)
            # A quarter of the rate four times a second, until the whole file
            # has gone, the client has, or the server ends.
            step = max(1, rate // 4)
            sent = 0
            try:
                self.wfile.write(data[:first])
                self.wfile.flush()
                sent = first
                while sent < len(data) and not stop.wait(0.25):
                    self.wfile.write(data[sent:sent + step])
                    self.wfile.flush()
                    sent += step
            except OSError:
                pass
            self.close_connection = True

        def send_redirect(self, local):
            with open(local + ".redirect") as f:
                target = f.read().strip()
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def send_gzip(self, local):
            with open(local, "rb") as f:
                body = gzip.compress(f.read())
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def announce_whole(self, local):
            """Sends the head of a 200 with the whole length of <name>;
            returns its bytes."""
            with open(local, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            return data

        def send_part(self, local, switch):
            with open(local + switch) as f:
                keep = int(f.read().strip())
            data = self.announce_whole(local)
            self.wfile.write(data[:keep])
            self.wfile.flush()
            self.close_connection = True

        def cut_at(self, local, switch):
            """The byte count in the switch file, or None when it is empty."""
            with open(local + switch) as f:
                words = f.read().split()
            return int(words[0]) if words else None

        def send_unsized(self, local):
            keep = self.cut_at(local, ".unsized")
            with open(local, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            self.wfile.write(data if keep is None else data[:keep])
            self.wfile.flush()
            self.close_connection = True

        def send_chunked(self, local):
            keep = self.cut_at(local, ".chunked")
            with open(local, "rb") as f:
                data = f.read()
            self.protocol_version = "HTTP/1.1"
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Connection", "close")
            self.end_headers()
            body = data if keep is None else data[:keep]
            for start in range(0, len(body), 65536):
                chunk = body[start:start + 65536]
                self.wfile.write(b"%x\r\n" % len(chunk) + chunk + b"\r\n")
            if keep is None:
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
            self.close_connection = True

        def log_message(self, format, *a):
            pass

    try:
        server = http.server.ThreadingHTTPServer((args.address, args.port), Handler)
    except OSError as error:
        sys.exit(3 if error.errno == errno.EADDRINUSE else 1)
    print("ready %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
