"""A loopback FTP server for the treevox command tests (pyftpdlib).

usage: ftp_server.py FOLDER [--stall-list] [--no-feat] [--no-mlsd] [--no-pasv]

Prints the port it listens on, then serves FOLDER to anonymous users until killed. Names
travel as the bytes the file system holds (GBK in these tests). With --stall-list every LIST
is answered with 150 and then nothing, so that a client has to be stopped. With --no-feat
FEAT is refused, as old servers do; with --no-mlsd MLSD is refused though FEAT offers MLST;
with --no-pasv PASV is refused, as by a server that takes EPSV only.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Handler(FTPHandler):
    unicode_errors = "surrogateescape"
    stall = False
    feat = True
    mlsd = True
    pasv = True

    def ftp_PASV(self, line):
        if not self.pasv:
            self.respond("502 PASV not implemented here; use EPSV.")
            return
        return super().ftp_PASV(line)

    def ftp_FEAT(self, line):
        if not self.feat:
            self.respond("500 Command \"FEAT\" not understood.")
            return
        return super().ftp_FEAT(line)

    def ftp_MLSD(self, path):
        if not self.mlsd:
            self.respond("502 MLSD not implemented here.")
            return
        return super().ftp_MLSD(path)

    def ftp_LIST(self, path):
        if self.stall:
            self.respond("150 Here it comes, slowly.")
            return
        return super().ftp_LIST(path)


def main():
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(sys.argv[1])
    authorizer.add_user("bob", "secret", sys.argv[1])
    Handler.authorizer = authorizer
    Handler.stall = "--stall-list" in sys.argv
    Handler.feat = "--no-feat" not in sys.argv
    Handler.mlsd = "--no-mlsd" not in sys.argv
    Handler.pasv = "--no-pasv" not in sys.argv
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(timeout=0.1)


if __name__ == "__main__":
    main()
