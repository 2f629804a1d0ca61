"""A loopback FTP server of our own for the tests and the benchmark of parallel walks.

usage: slow_ftp_server.py FOLDER [--delay MS] [--sessions FILE] [--stall-below-root]
                                 [--max-per-address N] [--unreadable] [--lose-sessions N]
                                 [--tls CERTIFICATE-AND-KEY.pem]

Prints the port it listens on, then serves FOLDER to anonymous users until killed, one
thread per session (pyftpdlib), names as the bytes the file system holds.
  --delay MS            every reply waits MS milliseconds before it is sent, as a distant
                        server's would arrive
  --sessions FILE       FILE holds "open most stalled lost": the sessions open now, the
                        most ever open at once, the listings (LIST or MLSD) left hanging
                        and the sessions ended at one; rewritten on every change
  --stall-below-root    a listing of any folder but "/" is answered with 150 and then nothing
  --max-per-address N   sessions beyond N from one address get 421 at once
  --unreadable          folders that others may not read are refused as an unprivileged
                        server would refuse them (the server itself may run as root)
  --lose-sessions N     sessions 2 to N+1 (in the order they connect) end at their second
                        listing without a reply, as a dropped connection
  --tls FILE            explicit TLS (AUTH TLS) demanded for the logon and every data
                        connection, with the certificate and key of the PEM file
"""
import argparse
import os
import stat
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer


class Counts:
    lock = threading.Lock()
    connected = 0
    open = 0
    most = 0
    stalled = 0
    lost = 0
    path = None

    @classmethod
    def change(cls, opened=0, stalled=0, lost=0):
        with cls.lock:
            cls.connected += max(opened, 0)
            cls.open += opened
            cls.most = max(cls.most, cls.open)
            cls.stalled += stalled
            cls.lost += lost
            if cls.path:
                temporary = cls.path + ".new"
                with open(temporary, "w") as out:
                    out.write("%d %d %d %d\n" % (cls.open, cls.most, cls.stalled, cls.lost))
                os.replace(temporary, cls.path)
            return cls.connected


class OthersView(AbstractedFS):
    """Refuses to list a folder that others may not read."""

    def listdir(self, path):
        if not os.stat(path).st_mode & stat.S_IROTH:
            raise PermissionError(13, "Permission denied")
        return super().listdir(path)


class Handler(FTPHandler):
    unicode_errors = "surrogateescape"
    delay = 0.0
    stall_below_root = False
    lose_sessions = 0

    def on_connect(self):
        self.number = Counts.change(opened=1)
        self.lists = 0

    def on_disconnect(self):
        Counts.change(opened=-1)

    def respond(self, resp, *args, **kwargs):
        if self.delay:
            time.sleep(self.delay)
        return super().respond(resp, *args, **kwargs)

    def ftp_LIST(self, path):
        return self.listing(path, super().ftp_LIST)

    def ftp_MLSD(self, path):
        return self.listing(path, super().ftp_MLSD)

    def listing(self, path, serve):
        """A LIST or MLSD: lost, stalled or served as the options say."""
        self.lists += 1
        if 2 <= self.number <= self.lose_sessions + 1 and self.lists == 2:
            Counts.change(lost=1)
            self.close()
            return
        top = os.path.realpath(self.fs.root) == os.path.realpath(path)
        if self.stall_below_root and not top and os.path.isdir(path):
            self.respond("150 Here it comes, slowly.")
            Counts.change(stalled=1)
            return
        return serve(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--delay", type=float, default=0)
    parser.add_argument("--sessions")
    parser.add_argument("--stall-below-root", action="store_true")
    parser.add_argument("--max-per-address", type=int, default=0)
    parser.add_argument("--unreadable", action="store_true")
    parser.add_argument("--lose-sessions", type=int, default=0)
    parser.add_argument("--tls")
    args = parser.parse_args()
    handler = Handler
    if args.tls:
        # pyOpenSSL's handler, only when asked for: the other uses need no TLS library.
        from pyftpdlib.handlers import TLS_FTPHandler

        class TlsHandler(Handler, TLS_FTPHandler):
            certfile = args.tls
            tls_control_required = True
            tls_data_required = True

        handler = TlsHandler
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.folder)
    Handler.authorizer = authorizer
    Handler.delay = args.delay / 1000
    Handler.stall_below_root = args.stall_below_root
    Handler.lose_sessions = args.lose_sessions
    if args.unreadable:
        Handler.abstracted_fs = OthersView
    Counts.path = args.sessions
    Counts.change()
    server = ThreadedFTPServer(("127.0.0.1", 0), handler)
    server.max_cons_per_ip = args.max_per_address
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(timeout=0.1)


if __name__ == "__main__":
    main()
