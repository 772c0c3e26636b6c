#!/usr/bin/python3
"""FTP server standing in for the unit's file store in the tests.

Serves --root to one user (full rights), logs every command it receives to
--log (one line each, the password masked) and, once an upload's data
connection has ended, "received <name> <bytes>" before the upload is
answered; prints "ready <port>" on standard output once it listens. Exit code 3: the address is taken.
Run with /usr/bin/python3 (Debian's python3-pyftpdlib); loopback only.

Faults: --faults names a file read again at every command and every data
connection, so a test switches faults on and off while the server runs. One
fault a line (a missing file or an empty one: none):
  stall <CMD> <N> [<name>]
                      the data connection of CMD (STOR, RETR, NLST, LIST or *)
                      moves N bytes, then neither sends nor reads again and
                      stays open: a peer that stalls mid-transfer; with a
                      name, only a transfer of the file of that name
  cut <CMD> <N> [<name>]
                      the data connection of CMD is closed after N bytes and
                      the transfer is answered "226" all the same
  trickle <CMD> <R> [<name>]
                      the data connection of CMD (STOR, RETR, NLST, LIST or *)
                      moves R bytes a second (a quarter of that four times a
                      second) in either direction: a peer on a link that
                      barely moves, which never stalls outright
  store_keep <N>      a completed upload keeps only its first N bytes (the
                      rest is read and dropped) and is answered as usual: a
                      unit that loses the end of a file and still says "226"
  store_reply <text>  a completed upload is answered with <text> (for example
                      "451 Refused.") instead of "226"
  store_delay <S>     the answer to a completed upload comes S seconds (a
                      decimal) after its last byte: a unit that checks the image
                      before it gives its verdict
  store_hold          the answer to a completed upload waits (after any
                      store_delay) for as long as this line stays in the
                      faults: a unit whose check ends when the test says
  refuse <CMD>        CMD (for example RNFR or SIZE) is answered "550 Refused."
  unknown <CMD>       CMD is answered "502 Command not implemented.", as by a
                      server that lacks it (an unknown SIZE: no size announced)
  hold <CMD>          CMD is never answered; the connection stays open (a unit
                      that stops answering in the middle of a session)
  list_without_size   LIST names the entries without their sizes (one name a
                      line, as NLST does)
  refuse_delete <name>
                      DELE of the file of that name is answered "550 File in
                      use." and the file stays (a file the unit holds open or
                      keeps read-only); other deletes go on
  pretend <CMD>       CMD (RNTO or DELE) is answered as done ("250") and
                      nothing changes: a unit that says it renamed or deleted
                      a file and did not
  hide <text>         the listings (NLST, LIST, MLSD) leave out every name
                      that holds text; the files stay, and SIZE, MDTM and
                      RETR still find them
  nlst_prefix <text>  NLST puts text (for example "presets/") before each
                      name, as units do that name the folder in their lists
"""
import argparse
import errno
import ipaddress
import logging
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.ioloop import RetryError
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=21)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="bg5rrd")
    parser.add_argument("--password", default="rigtower!735")
    parser.add_argument("--log", default="")
    parser.add_argument("--faults", default="")
    args = parser.parse_args()
    if not ipaddress.ip_address(args.address).is_loopback:
        sys.exit("loopback addresses only")

    logging.basicConfig(level=logging.ERROR)
    log = open(args.log, "a", buffering=1) if args.log else None

    def faults():
        found = []
        try:
            with open(args.faults) as f:
                for line in f:
                    words = line.split(None, 2)
                    if words:
                        found.append(words)
        except OSError:
            pass
        return found

    def limit(kind, cmd, name):
        """The byte count of the first fault of this kind for cmd and the
        file name, or None."""
        for words in faults():
            if words[0] == kind and len(words) == 3 and words[1] in (cmd, "*"):
                rest = words[2].split(None, 1)
                if len(rest) == 2 and rest[1].strip() != name:
                    continue
                return int(rest[0])
        return None

    class Data(DTPHandler):
        """A data connection that can stall, be cut after a number of bytes or
        trickle at a number of bytes a second."""

        def _fault(self):
            # The command is not yet on the channel when its first bytes go.
            cmd = (self.cmd or self.cmd_channel.current_cmd or "").split(" ")[0].upper()
            name = os.path.basename(getattr(self.file_obj, "name", None) or "")
            for kind in ("stall", "cut", "trickle"):
                n = limit(kind, cmd, name)
                if n is not None:
                    return kind, n
            return None, None

        def _budget(self, wanted):
            kind, n = self._fault()
            if kind is None:
                return wanted
            if kind == "trickle":
                return self._trickle(wanted, n)
            left = n - self.get_transmitted_bytes()
            if left > 0:
                return min(wanted, left)
            if kind == "stall":
                self._hold()
            elif not getattr(self, "_cutting", False):
                # Closed from the event loop, not from inside a send or a read.
                self._cutting = True
                self.ioloop.call_later(0, self._cut)
            return 0

        def _trickle(self, wanted, rate):
            # As many bytes as rate allows since the first ones went, a quarter
            # second's worth ahead; once they have gone, out of the event loop
            # for a quarter second, so that nothing spins meanwhile.
            if getattr(self, "_trickle_start", None) is None:
                self._trickle_start = time.monotonic()
            allowed = int(rate * (time.monotonic() - self._trickle_start + 0.25))
            left = allowed - self.get_transmitted_bytes()
            if left > 0:
                return min(wanted, left)
            if not getattr(self, "_paused", False):
                self._paused = True
                self.ioloop.unregister(self._fileno)
                self.call_later(0.25, self._resume)
            return 0

        def _resume(self):
            self._paused = False
            if not self._closed and not getattr(self, "_held", False):
                self.ioloop.register(self._fileno, self, self._wanted_io_events)
                self._current_io_events = self._wanted_io_events

        def _cut(self):
            self.transfer_finished = True
            self._resp = ("226 Transfer complete.", logging.debug)
            self.close()

        def _hold(self):
            # Out of the event loop for good, socket kept open: nothing moves.
            if not getattr(self, "_held", False):
                self._held = True
                if self._idler is not None and not self._idler.cancelled:
                    self._idler.cancel()
                self.ioloop.unregister(self._fileno)

        def modify_ioloop_events(self, events, logdebug=False):
            if getattr(self, "_paused", False):
                self._wanted_io_events = events  # taken up by _resume
            elif not getattr(self, "_held", False):
                super().modify_ioloop_events(events, logdebug)

        def use_sendfile(self):
            return False

        def send(self, data):
            allowed = self._budget(len(data))
            if allowed == 0:
                return 0
            return super().send(data[:allowed])

        def recv(self, buffer_size):
            allowed = self._budget(buffer_size)
            if allowed == 0:
                raise RetryError
            return super().recv(allowed)

        def close(self):
            delay = 0.0
            held = False
            if self.receive and self.transfer_finished and not self._closed:
                if log is not None and self.file_obj is not None:
                    log.write("received %s %d\n" % (os.path.basename(self.file_obj.name),
                                                     self.get_transmitted_bytes()))
                for words in faults():
                    if words[0] == "store_keep" and len(words) == 2 and self.file_obj is not None:
                        self.file_obj.flush()
                        self.file_obj.truncate(min(int(words[1]), self.get_transmitted_bytes()))
                    elif words[0] == "store_reply" and len(words) >= 2:
                        self._resp = (" ".join(words[1:]).strip(), logging.debug)
                    elif words[0] == "store_delay" and len(words) == 2:
                        delay = float(words[1])
                    elif words[0] == "store_hold" and len(words) == 1:
                        held = True
            if (delay > 0 or held) and self._resp:
                reply, self._resp = self._resp, None
                channel = self.cmd_channel
                super().close()

                def answer():
                    if not channel.connected:
                        return
                    if held and any(words == ["store_hold"] for words in faults()):
                        channel.ioloop.call_later(0.05, answer)
                        return
                    channel.respond(reply[0], logfun=reply[1])
                channel.ioloop.call_later(delay, answer)
                return
            super().close()

    def switched(kind):
        """The text of every fault line of this kind."""
        return [words[1].strip() for words in faults() if words[0] == kind and len(words) >= 2]

    class Store(AbstractedFS):
        """The served folder; "hide" leaves names out of every listing."""

        def listdir(self, path):
            hidden = switched("hide")
            return [name for name in super().listdir(path) if not any(text in name for text in hidden)]

    # The replies of "pretend <CMD>": the command's success, without its effect.
    PRETENDED = {"RNTO": "250 Renaming ok.", "DELE": "250 File removed."}

    class Handler(FTPHandler):
        dtp_handler = Data
        abstracted_fs = Store
        current_cmd = None

        def ftp_NLST(self, path):
            prefixes = switched("nlst_prefix")
            if not prefixes or not self.fs.isdir(path):
                return super().ftp_NLST(path)
            try:
                names = sorted(self.run_as_current_user(self.fs.listdir, path))
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return None
            data = "".join(prefixes[0] + name + "\r\n" for name in names).encode("utf8")
            self.push_dtp_data(data, cmd="NLST")
            return path

        def pre_process_command(self, line, cmd, arg):
            self.current_cmd = cmd
            if log is not None:
                log.write(("PASS ***" if cmd == "PASS" else line) + "\n")
            for words in faults():
                if len(words) >= 2 and words[1].upper() == cmd:
                    if words[0] == "refuse":
                        self.respond("550 Refused.")
                        return
                    if words[0] == "unknown":
                        self.respond("502 Command not implemented.")
                        return
                    if words[0] == "hold":
                        return
                    if words[0] == "pretend" and cmd in PRETENDED:
                        self._rnfr = None
                        self.respond(PRETENDED[cmd])
                        return
            return super().pre_process_command(line, cmd, arg)

        def ftp_LIST(self, path):
            if not any(words[0] == "list_without_size" for words in faults()):
                return super().ftp_LIST(path)
            try:
                if self.fs.isdir(path):
                    names = sorted(self.run_as_current_user(self.fs.listdir, path))
                else:
                    self.fs.lstat(path)
                    names = [os.path.basename(path)]
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return None
            data = "".join(name + "\r\n" for name in names).encode("utf8")
            self.push_dtp_data(data, cmd="LIST")
            return path

    def refused_delete(path):
        name = os.path.basename(path)
        return any(words[0] == "refuse_delete" and len(words) >= 2 and " ".join(words[1:]).strip() == name
                   for words in faults())

    class DeleteRefusingHandler(Handler):
        def ftp_DELE(self, path):
            if refused_delete(path):
                self.respond("550 File in use.")
                return None
            return super().ftp_DELE(path)

    Handler = DeleteRefusingHandler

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
