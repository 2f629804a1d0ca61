"""Tests of treevox over TLS: explicit (--tls) and implicit (ftps://) against vsftpd on
loopback demanding TLS with its default session reuse, and against small peers of our own
that record what reaches them: a man in the middle showing another certificate, a server
refusing AUTH TLS, a server dropping the connection in the middle of a listing.

usage: tls_test.py [--emulator PROGRAM] PATH-TO-TREEVOX [--no-reuse] [unittest arguments]

Certificates are made here with openssl: a test CA and a server certificate it signed for
127.0.0.1, ::1 and localhost, a self-signed one, and another CA that signed nothing the servers
show. With --emulator the command (the Windows treevox.com) runs through it, under Wine;
--no-reuse gives vsftpd require_ssl_reuse=NO, for TLS libraries that do not resume sessions.
"""
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ftp"))
from connections_test import Vsftpd, make_fixture  # noqa: E402

TREEVOX = None
EMULATOR = None
REUSE = True
MODES = ([], ["--per-folder"], ["--active"], ["--active", "--per-folder"])
# The texts of the engine that say why nothing of the logon was sent (GBK on standard error).
NOT_SENT = "未发送用户名和密码".encode("gbk")


def command(*args):
    return ([EMULATOR] if EMULATOR else []) + [TREEVOX, *args]


def run(*args):
    return subprocess.run(command(*args), capture_output=True, timeout=120)


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def fingerprint(pem):
    out = subprocess.run(["openssl", "x509", "-in", pem, "-noout", "-fingerprint", "-sha256"],
                         check=True, capture_output=True, text=True).stdout
    return out.strip().split("=", 1)[1]


def make_certificates(folder):
    """Paths of the test CA, the server's certificate and key it signed, a stranger's
    certificate it signed for another name, a self-signed certificate, and another CA."""
    p = {name: os.path.join(folder, name) for name in (
        "ca.pem", "ca.key", "server.csr", "ext.cnf", "self.pem", "self.key", "other.pem",
        "other.key")}
    for name, subject in (("ca", "Treevox Test CA"), ("other", "Treevox Other CA"),
                          ("self", "Treevox Self Signed")):
        extra = ["-addext", "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost"] if name == "self" else []
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                "/CN=" + subject, "-keyout", p[name + ".key"], "-out", p[name + ".pem"], *extra)
    # The server's certificate names this host; the stranger's, signed by the same CA, another.
    for name, names in (("server", "IP:127.0.0.1,IP:::1,DNS:localhost"),
                        ("stranger", "DNS:elsewhere.example")):
        p[name + ".pem"] = os.path.join(folder, name + ".pem")
        p[name + ".key"] = os.path.join(folder, name + ".key")
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name,
                "-keyout", p[name + ".key"], "-out", p["server.csr"])
        with open(p["ext.cnf"], "w") as out:
            out.write("subjectAltName=%s\n" % names)
        openssl("x509", "-req", "-in", p["server.csr"], "-CA", p["ca.pem"], "-CAkey",
                p["ca.key"], "-CAcreateserial", "-days", "2", "-out", p[name + ".pem"],
                "-extfile", p["ext.cnf"])
    return p


def tls_settings(certificate, key, *more):
    return ("ssl_enable=YES", "allow_anon_ssl=YES", "force_anon_logins_ssl=YES",
            "force_anon_data_ssl=YES", "ssl_ciphers=HIGH", "rsa_cert_file=" + certificate,
            "rsa_private_key_file=" + key, "ls_recurse_enable=YES",
            *([] if REUSE else ["require_ssl_reuse=NO"]), *more)


def body(report):
    """A report without its first line, which names the host and port."""
    return report.split(b"\r\n", 1)[1]


class Peer:
    """A server of one connection at a time on loopback, run by handler(connection, peer)
    on a thread; what it received is kept in `received`, by kind."""

    def __init__(self, handler):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.received = {"clear": b"", "tls": b""}
        self.handler = handler
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(20)
                try:
                    self.handler(connection, self)
                except (OSError, ssl.SSLError):
                    pass

    def stop(self):
        # Shutting the listener down wakes the thread out of accept.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        self.thread.join(20)


def read_all(connection, peer, kind):
    """Records every byte until the client closes or fails."""
    while True:
        try:
            data = connection.recv(4096)
        except (OSError, ssl.SSLError):
            return
        if not data:
            return
        peer.received[kind] += data


def read_line(connection, peer, kind):
    line = b""
    while not line.endswith(b"\n"):
        data = connection.recv(1)
        if not data:
            raise OSError("closed")
        line += data
    peer.received[kind] += line
    return line.strip()


class TlsWithVsftpd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="treevox_tls_")
        os.chmod(cls.work, 0o755)
        cls.top = os.path.join(cls.work, "site")
        make_fixture(cls.top.encode())
        cls.certs = make_certificates(cls.work)
        c = cls.certs
        cls.plain = Vsftpd(cls.work, cls.top, "plain", "ls_recurse_enable=YES")
        cls.explicit = Vsftpd(cls.work, cls.top, "explicit",
                              *tls_settings(c["server.pem"], c["server.key"]))
        cls.implicit = Vsftpd(cls.work, cls.top, "implicit",
                              *tls_settings(c["server.pem"], c["server.key"], "implicit_ssl=YES"))
        cls.selfsigned = Vsftpd(cls.work, cls.top, "self",
                                *tls_settings(c["self.pem"], c["self.key"]))
        cls.stranger = Vsftpd(cls.work, cls.top, "stranger",
                              *tls_settings(c["stranger.pem"], c["stranger.key"]))

    @classmethod
    def tearDownClass(cls):
        for server in (cls.plain, cls.explicit, cls.implicit, cls.selfsigned, cls.stranger):
            server.stop()
        shutil.rmtree(cls.work)

    def explicit_url(self, server=None):
        return "ftp://127.0.0.1:%d/" % (server or self.explicit).port

    def implicit_url(self):
        return "ftps://127.0.0.1:%d/" % self.implicit.port

    def test_reports_over_tls_equal_the_plain_reports_in_every_mode(self):
        ca = self.certs["ca.pem"]
        for mode in MODES:
            for report in (["--report", "list", "--raw"], ["--report", "tree", "--raw"]):
                plain = run("ftp://127.0.0.1:%d/" % self.plain.port, *report, *mode)
                self.assertEqual(plain.returncode, 0, plain.stderr)
                for target in (["--tls", self.explicit_url()], [self.implicit_url()]):
                    tls = run(*target, "--cacert", ca, *report, *mode)
                    what = (target, report, mode, tls.stderr)
                    self.assertEqual(tls.returncode, 0, what)
                    self.assertEqual(tls.stderr, b"", what)
                    if "tree" in report:
                        self.assertEqual(body(tls.stdout), body(plain.stdout), what)
                    else:
                        self.assertEqual(tls.stdout, plain.stdout, what)

    def test_several_connections_each_with_its_own_session(self):
        ca = self.certs["ca.pem"]
        one = run(self.implicit_url(), "--cacert", ca, "--per-folder", "--report", "list")
        self.assertEqual(one.returncode, 0, one.stderr)
        for target in (["--tls", self.explicit_url()], [self.implicit_url()]):
            for mode in ([], ["--active"]):
                four = run(*target, "--cacert", ca, "--per-folder", "--connections", "4",
                           "--report", "list", *mode)
                self.assertEqual((four.returncode, four.stdout, four.stderr),
                                 (0, one.stdout, b""), (target, mode))

    def test_a_host_name_the_certificate_names_is_accepted(self):
        result = run("--tls", "ftp://localhost:%d/" % self.explicit.port,
                     "--cacert", self.certs["ca.pem"], "--report", "list")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_pinned_fingerprint_is_trusted_in_either_spelling(self):
        pin = fingerprint(self.certs["self.pem"])
        plain = run("ftp://127.0.0.1:%d/" % self.plain.port, "--report", "list")
        for spelling in (pin, pin.replace(":", "").lower()):
            result = run("--tls", self.explicit_url(self.selfsigned), "--fingerprint", spelling,
                         "--report", "list")
            self.assertEqual((result.returncode, result.stdout, result.stderr),
                             (0, plain.stdout, b""), spelling)

    def test_a_failed_check_exits_1_with_one_line_naming_the_fingerprint(self):
        server_pin = fingerprint(self.certs["server.pem"])
        self_pin = fingerprint(self.certs["self.pem"])
        cases = [
            # (what, arguments, fingerprint in the line)
            ("other CA", ["--tls", self.explicit_url(), "--cacert", self.certs["other.pem"]],
             server_pin),
            ("other CA, implicit", [self.implicit_url(), "--cacert", self.certs["other.pem"]],
             server_pin),
            ("self-signed", ["--tls", self.explicit_url(self.selfsigned),
                             "--cacert", self.certs["ca.pem"]], self_pin),
            ("another pin", ["--tls", self.explicit_url(), "--fingerprint", self_pin],
             server_pin),
            ("name not in the certificate", ["--tls", self.explicit_url(self.stranger),
                                             "--cacert", self.certs["ca.pem"]],
             fingerprint(self.certs["stranger.pem"])),
        ]
        for what, arguments, pin in cases:
            result = run(*arguments, "--raw")
            self.assertEqual(result.returncode, 1, (what, result.stderr))
            self.assertEqual(result.stdout, b"", what)
            lines = result.stderr.splitlines()
            self.assertEqual(len(lines), 1, (what, result.stderr))
            self.assertIn(NOT_SENT, lines[0], what)
            self.assertIn(pin.encode(), lines[0], what)

    def test_plain_ftp_to_a_server_demanding_tls_is_refused_by_the_server(self):
        result = run(self.explicit_url(), "--raw")
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.startswith(b"treevox: 530"), result.stderr)


class TlsWithPeers(unittest.TestCase):
    """Peers that must not learn anything of the logon."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="treevox_tls_peers_")
        cls.certs = make_certificates(cls.work)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def server_context(self, name):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.certs[name + ".pem"], self.certs[name + ".key"])
        return context

    def test_a_man_in_the_middle_learns_nothing_of_the_logon(self):
        context = self.server_context("self")

        def explicit(connection, peer):
            connection.sendall(b"220 Ready\r\n")
            if read_line(connection, peer, "clear") != b"AUTH TLS":
                return
            connection.sendall(b"234 Proceed\r\n")
            with context.wrap_socket(connection, server_side=True) as tls:
                read_all(tls, peer, "tls")

        def implicit(connection, peer):
            with context.wrap_socket(connection, server_side=True) as tls:
                tls.sendall(b"220 Ready\r\n")
                read_all(tls, peer, "tls")

        for handler, url in ((explicit, "ftp://bob:secret@127.0.0.1:%d/"),
                             (implicit, "ftps://bob:secret@127.0.0.1:%d/")):
            peer = Peer(handler)
            try:
                extra = ["--tls"] if handler is explicit else []
                result = run(*extra, url % peer.port, "--cacert", self.certs["ca.pem"], "--raw")
            finally:
                peer.stop()
            what = (handler.__name__, result.stderr)
            self.assertEqual(result.returncode, 1, what)
            self.assertIn(fingerprint(self.certs["self.pem"]).encode(), result.stderr, what)
            self.assertEqual(peer.received["tls"], b"", what)
            self.assertEqual(peer.received["clear"],
                             b"AUTH TLS\r\n" if handler is explicit else b"", what)

    def test_a_server_refusing_auth_tls_gets_no_logon(self):
        for refusal in (b"500 AUTH not understood", b"502 Not implemented", b"334 ADAT needed",
                        b"200 Sure, in clear"):
            def refuse(connection, peer, refusal=refusal):
                connection.sendall(b"220 Ready\r\n")
                read_line(connection, peer, "clear")
                connection.sendall(refusal + b"\r\n")
                read_all(connection, peer, "clear")

            peer = Peer(refuse)
            try:
                result = run("--tls", "ftp://bob:secret@127.0.0.1:%d/" % peer.port, "--raw")
            finally:
                peer.stop()
            what = (refusal, result.stderr)
            self.assertEqual(result.returncode, 1, what)
            self.assertEqual(peer.received["clear"], b"AUTH TLS\r\n", what)
            self.assertIn(refusal, result.stderr, what)
            self.assertIn(NOT_SENT, result.stderr, what)

    def test_clear_text_after_the_go_ahead_is_not_taken(self):
        def inject(connection, peer):
            connection.sendall(b"220 Ready\r\n")
            read_line(connection, peer, "clear")
            # A reply slipped in before the handshake would be read as a protected one.
            connection.sendall(b"234 Proceed\r\n230 Logged in\r\n")
            read_all(connection, peer, "clear")

        peer = Peer(inject)
        try:
            result = run("--tls", "ftp://bob:secret@127.0.0.1:%d/" % peer.port, "--raw")
        finally:
            peer.stop()
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(NOT_SENT, result.stderr)
        # The request and, when the bytes came after it, the TLS ClientHello: no logon.
        self.assertTrue(peer.received["clear"].startswith(b"AUTH TLS\r\n"), peer.received)
        self.assertNotIn(b"USER", peer.received["clear"])
        self.assertNotIn(b"secret", peer.received["clear"])

    def test_a_server_dropping_the_connection_mid_listing_fails_the_run(self):
        context = self.server_context("server")
        listing = b"".join(b"-rw-r--r-- 1 ftp ftp 10 Jan 01 2024 f%04d.txt\r\n" % i
                           for i in range(2000))

        def drop(connection, peer):
            connection.sendall(b"220 Ready\r\n")
            read_line(connection, peer, "clear")
            connection.sendall(b"234 Proceed\r\n")
            tls = context.wrap_socket(connection, server_side=True)
            data = socket.create_server(("127.0.0.1", 0))
            replies = {b"USER": b"331 Password", b"PASS": b"230 In", b"PBSZ": b"200 PBSZ=0",
                       b"PROT": b"200 Private", b"TYPE": b"200 Binary",
                       b"PASV": b"227 Entering Passive Mode (127,0,0,1,%d,%d)"
                       % divmod(data.getsockname()[1], 256)}
            while True:
                word = read_line(tls, peer, "tls").split(b" ")[0]
                if word == b"LIST":
                    break
                tls.sendall(replies.get(word, b"502 No") + b"\r\n")
            tls.sendall(b"150 Here it comes\r\n")
            raw, _ = data.accept()
            channel = context.wrap_socket(raw, server_side=True)
            channel.sendall(listing[:len(listing) // 2])
            # Both connections go down at once, without close_notify and without 226.
            for gone in (channel, tls):
                gone.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\0\0\0\0\0\0\0")
                gone.close()
            data.close()

        peer = Peer(drop)
        try:
            result = run("--tls", "ftp://127.0.0.1:%d/" % peer.port, "--cacert",
                         self.certs["ca.pem"], "--raw", "--report", "list")
        finally:
            peer.stop()
        self.assertEqual(result.returncode, 1, result.stderr)
        # Wine's console ends the line with CR LF.
        self.assertEqual(result.stderr.replace(b"\r\n", b"\n"),
                         "treevox: 服务器关闭了控制连接\n".encode("gbk"))


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if arguments and arguments[0] == "--emulator":
        EMULATOR = arguments[1]
        arguments = arguments[2:]
    TREEVOX = arguments.pop(0)
    if arguments and arguments[0] == "--no-reuse":
        REUSE = False
        arguments.pop(0)
    unittest.main(argv=[sys.argv[0], *arguments])
