"""The treevox command over IPv6: vsftpd listening on ::1 and the same folder served by
vsftpd on 127.0.0.1 give the same report in every mode (passive through EPSV, active through
EPRT, one recursive LIST or folder by folder), the root named "ftp://[::1]:PORT"; and over
explicit TLS, whose certificate check takes the IPv6 address among the certificate's names.

usage: ipv6_test.py PATH-TO-TREEVOX [unittest arguments]
A machine without an IPv6 loopback skips the test (exit status 77) and says why.
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tls_test  # noqa: E402
from treevox_cli_test import make_site  # noqa: E402

TREEVOX = None

# Relative path (GBK bytes) -> size, or None for a folder.
FIXTURE = {
    b"pub": None,
    b"pub/readme.txt": 120,
    b"pub/\xd6\xd0\xce\xc4": None,
    b"pub/\xd6\xd0\xce\xc4/a b.txt": 7,
    b"pub/deep": None,
    b"pub/deep/er": None,
    b"pub/deep/er/x.bin": 4096,
    b"top.txt": 1,
}


def ipv6_loopback():
    """None when ::1 can be listened on and reached, else why not."""
    try:
        with socket.socket(socket.AF_INET6) as server:
            server.bind(("::1", 0))
            server.listen()
            socket.create_connection(("::1", server.getsockname()[1]), timeout=2).close()
        return None
    except OSError as error:
        return str(error)


def free_port(family, address):
    with socket.socket(family) as s:
        s.bind((address, 0))
        return s.getsockname()[1]


class Vsftpd:
    def __init__(self, work, root, name, address, *more):
        ipv6 = ":" in address
        family = socket.AF_INET6 if ipv6 else socket.AF_INET
        self.port = free_port(family, address)
        empty = os.path.join(work, "empty-" + name)
        os.makedirs(empty, mode=0o555)
        config = os.path.join(work, name + ".conf")
        listen = (["listen=NO", "listen_ipv6=YES", "listen_address6=" + address] if ipv6 else
                  ["listen=YES", "listen_ipv6=NO", "listen_address=" + address])
        with open(config, "w") as out:
            out.write("\n".join([
                *listen, "listen_port=%d" % self.port, "background=NO",
                "anonymous_enable=YES", "anon_root=" + root, "no_anon_password=YES",
                "local_enable=NO", "write_enable=NO", "pasv_enable=YES", "port_enable=YES",
                "connect_from_port_20=NO", "seccomp_sandbox=NO", "use_localtime=NO",
                "secure_chroot_dir=" + empty, "dirmessage_enable=NO", "max_clients=0",
                "max_per_ip=0", "ls_recurse_enable=YES", *more, ""]))
        self.process = subprocess.Popen(["/usr/sbin/vsftpd", config])
        deadline = time.time() + 10
        while True:
            try:
                socket.create_connection((address, self.port), timeout=1).close()
                break
            except OSError:
                if self.process.poll() is not None or time.time() > deadline:
                    raise RuntimeError("vsftpd on %s does not answer" % address)
                time.sleep(0.05)

    def stop(self):
        self.process.terminate()
        self.process.wait()


def run(*args):
    return subprocess.run([TREEVOX, *args], capture_output=True, timeout=120)


class OverIPv6(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="treevox_ipv6_")
        os.chmod(cls.work, 0o755)
        cls.top = os.path.join(cls.work, "site")
        make_site(cls.top.encode(), FIXTURE)
        cls.v4 = Vsftpd(cls.work, cls.top, "v4", "127.0.0.1")
        cls.v6 = Vsftpd(cls.work, cls.top, "v6", "::1")
        cls.certs = tls_test.make_certificates(cls.work)
        cls.v6tls = Vsftpd(cls.work, cls.top, "v6tls", "::1",
                           *tls_test.tls_settings(cls.certs["server.pem"],
                                                  cls.certs["server.key"]))
        cls.v6stranger = Vsftpd(cls.work, cls.top, "v6stranger", "::1",
                                *tls_test.tls_settings(cls.certs["stranger.pem"],
                                                       cls.certs["stranger.key"]))

    @classmethod
    def tearDownClass(cls):
        for server in (cls.v4, cls.v6, cls.v6tls, cls.v6stranger):
            server.stop()
        shutil.rmtree(cls.work)

    def test_every_mode_gives_the_tree_of_ipv4(self):
        v4_root = b"ftp://127.0.0.1:%d" % self.v4.port
        v6_root = b"ftp://[::1]:%d" % self.v6.port
        for mode in ([], ["--per-folder"], ["--active"], ["--per-folder", "--active"],
                     ["--per-folder", "--connections", "3"]):
            for report in ("tree", "list", "url", "json"):
                args = ["--report", report, "--raw", *mode]
                over4 = run(v4_root.decode() + "/", *args)
                over6 = run(v6_root.decode() + "/", *args)
                what = (mode, report, over6.stderr)
                self.assertEqual((over4.returncode, over6.returncode), (0, 0), what)
                self.assertIn(b"top.txt", over6.stdout, what)
                self.assertEqual(over6.stdout, over4.stdout.replace(v4_root, v6_root), what)

    def test_tls_checks_the_ipv6_address_in_the_certificate(self):
        plain = run("ftp://[::1]:%d/" % self.v6.port, "--report", "list", "--raw",
                    "--per-folder")
        self.assertEqual(plain.returncode, 0, plain.stderr)
        url = "ftp://[::1]:%d/" % self.v6tls.port
        for mode in ([], ["--per-folder", "--active"]):
            tls = run("--tls", url, "--cacert", self.certs["ca.pem"], "--report", "list",
                      "--raw", *mode)
            self.assertEqual(tls.returncode, 0, (mode, tls.stderr))
            self.assertEqual(tls.stdout, plain.stdout.replace(b":%d/" % self.v6.port,
                                                              b":%d/" % self.v6tls.port), mode)
        # The same CA's certificate for another name does not name ::1.
        stranger = run("--tls", "ftp://[::1]:%d/" % self.v6stranger.port, "--cacert",
                       self.certs["ca.pem"], "--report", "list")
        self.assertEqual(stranger.returncode, 1, stranger.stderr)
        self.assertIn(tls_test.fingerprint(self.certs["stranger.pem"]).encode(), stranger.stderr)

    def test_a_starting_folder_names_the_root(self):
        result = run("ftp://[::1]:%d/pub/deep" % self.v6.port, "--ascii", "--no-extended",
                     "--raw")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout,
                         b"ftp://[::1]:%d/pub/deep\r\n+---er\r\n        x.bin\r\n" % self.v6.port)


if __name__ == "__main__":
    TREEVOX = sys.argv.pop(1)
    why = ipv6_loopback()
    if why is not None:
        print("SKIP: no IPv6 loopback on this machine (%s)" % why)
        sys.exit(77)
    unittest.main()
