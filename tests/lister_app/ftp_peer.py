"""Loopback FTP servers for the Treevox GUI tests.

Vsftpd: Debian's vsftpd serving a folder to anonymous users, with recursive listings on,
started in the foreground on a free port and stopped by the test; more settings (TLS) may be
given.
Pyftp: pyftpdlib in a thread, with a user "bob" (password "secret") for logon failures,
a LIST that stalls (for stopping a run) or a LIST with a generated listing of many lines.
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
import bench  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Vsftpd:
    def __init__(self, root, *settings):
        self.root = root
        self.port = free_port()
        self.state = tempfile.mkdtemp(prefix="tvx-vsftpd-")
        empty = os.path.join(self.state, "empty")
        os.makedirs(empty)
        config = os.path.join(self.state, "vsftpd.conf")
        with open(config, "w") as f:
            f.write("\n".join([
                "listen=YES", "listen_address=127.0.0.1", f"listen_port={self.port}",
                "background=NO", "anonymous_enable=YES", "local_enable=NO", "write_enable=NO",
                f"anon_root={root}", "no_anon_password=YES", "ls_recurse_enable=YES",
                "seccomp_sandbox=NO", f"secure_chroot_dir={empty}", "pasv_enable=YES",
                "pasv_address=127.0.0.1", "port_enable=YES", "connect_from_port_20=NO",
                "xferlog_enable=NO", "hide_ids=YES", "use_localtime=NO", *settings, ""]))
        self.proc = subprocess.Popen(["/usr/sbin/vsftpd", config], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        try:
            bench.wait_until(self._greets, "vsftpd's greeting", 10, 0.1)
        except TimeoutError:
            self.stop()
            raise

    def _greets(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=1) as s:
                return s.recv(100).startswith(b"220")
        except OSError:
            return False

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        self.proc = None


class Pyftp:
    """mode: "normal", "stall:WORD" (a LIST or MLSD whose path holds WORD answers 150 and
    then nothing; `stalled` is set once it has) or "big:N" (every LIST sends N generated file lines)."""

    def __init__(self, root, mode="normal", address="127.0.0.1"):
        self.stalled = threading.Event()
        stalled = self.stalled
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler
        from pyftpdlib.servers import FTPServer

        class Handler(FTPHandler):
            unicode_errors = "surrogateescape"

            def stall(self, path):
                if not (mode.startswith("stall:") and mode[6:] in path):
                    return False
                self.respond("150 Here it comes, slowly.")
                stalled.set()
                return True

            def ftp_MLSD(self, path):
                return None if self.stall(path) else super().ftp_MLSD(path)

            def ftp_LIST(self, path):
                if self.stall(path):
                    return None
                if mode.startswith("big:"):
                    count = int(mode[4:])
                    name = "f" * 90
                    lines = "".join(
                        f"-rw-r--r--    1 ftp      ftp      {i:10d} Jan 01  2020 {name}{i:08d}\r\n"
                        for i in range(count))
                    return self.push_dtp_data(lines.encode(), isproducer=False, cmd="LIST")
                return super().ftp_LIST(path)

        authorizer = DummyAuthorizer()
        authorizer.add_anonymous(root)
        authorizer.add_user("bob", "secret", root)
        Handler.authorizer = authorizer
        self.server = FTPServer((address, 0), Handler)
        self.port = self.server.socket.getsockname()[1]
        self.thread = threading.Thread(target=self.server.serve_forever,
                                       kwargs={"timeout": 0.1}, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.close_all()
