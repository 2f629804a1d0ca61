"""The treevox command against vsftpd and pyftpdlib serving names that used to give wrong
trees or unsafe reports: a folder named with a backslash, a file named "aaa:" first in its
folder (pyftpdlib sends no "." entries), and names holding control bytes, "%", "#", "?" and
HTML markup.

usage: hostile_names_test.py PATH-TO-TREEVOX [unittest arguments]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ftp"))
from connections_test import Vsftpd  # noqa: E402
from treevox_cli_test import FtpServer, make_site, name_key  # noqa: E402

TREEVOX = None

# Relative path (bytes) -> size, or None for a folder; names a Unix server may hold.
SHARED = {
    b"back\\slash": None,
    b"back\\slash/inner.txt": 5,
    b"back": None,
    b"back/real.txt": 6,
    b"d": None,
    b"d/aaa:": 3,
    b"d/e": None,
    b"d/e/deep.txt": 4,
    b"z.txt": 1,
}
# Names with control bytes and markup, sent as they are by pyftpdlib only (vsftpd shows
# unprintable bytes as "?").
UNSAFE = {
    b"ctl": None,
    b"ctl/esc\x1b[2J.txt": 1,
    b"ctl/tab\there": 2,
    b"ctl/bel\x07bs\x08": 3,
    b"ctl/100%#top?x=1": 4,
    b'ctl/"><b onmouseover=x>': 5,
}


def visible(name):
    """A name as the text reports write it: control bytes as \\xHH."""
    return b"".join(b"\\x%02X" % c if c < 0x20 or c == 0x7F else bytes([c]) for c in name)


def expected_list(fixture):
    """The list report with files: folder path, TAB, name, TAB, size; folders in order."""
    lines = []

    def walk(folder):
        depth = folder.count(b"/") + 1 if folder else 0
        names = sorted((p.split(b"/")[-1] for p in fixture
                        if p.count(b"/") == depth and (not folder or p.startswith(folder + b"/"))),
                       key=name_key)
        for name in names:
            path = folder + b"/" + name if folder else name
            if fixture[path] is not None:
                lines.append((visible(folder) or b"/") + b"\t" + visible(name) + b"\t" +
                             str(fixture[path]).encode())
        for name in names:
            path = folder + b"/" + name if folder else name
            if fixture[path] is None:
                walk(path)

    walk(b"")
    return b"".join(line + b"\r\n" for line in lines)


def run(*args):
    return subprocess.run([TREEVOX, *args], capture_output=True, timeout=60)


class HostileNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="treevox_hostile_")
        cls.shared = os.path.join(cls.work, "shared")
        cls.unsafe = os.path.join(cls.work, "unsafe")
        make_site(cls.shared.encode(), SHARED)
        make_site(cls.unsafe.encode(), {**SHARED, **UNSAFE})
        for folder, _, _ in os.walk(cls.work):
            os.chmod(folder, 0o755)
        cls.vsftpd = Vsftpd(cls.work, cls.shared, "names", "ls_recurse_enable=YES")
        cls.pyftpd = FtpServer(cls.unsafe)

    @classmethod
    def tearDownClass(cls):
        cls.vsftpd.stop()
        cls.pyftpd.stop()
        shutil.rmtree(cls.work)

    def test_every_server_and_mode_gives_the_true_tree(self):
        cases = [
            ("vsftpd", self.vsftpd.port, SHARED),
            ("pyftpdlib", self.pyftpd.port, {**SHARED, **UNSAFE}),
        ]
        for server, port, fixture in cases:
            for mode in ([], ["--per-folder"], ["--active"]):
                result = run("ftp://127.0.0.1:%d/" % port, "--report", "list", "--raw", *mode)
                what = (server, mode, result.stderr)
                self.assertEqual(result.returncode, 0, what)
                self.assertEqual(result.stdout, expected_list(fixture), what)

    def test_the_tree_report_holds_no_control_byte(self):
        result = run("ftp://127.0.0.1:%d/ctl" % self.pyftpd.port, "--raw", "--ascii",
                     "--no-extended")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout,
                         b"ftp://127.0.0.1:%d/ctl\r\n"
                         b'    "><b onmouseover=x>\r\n'
                         b"    100%%#top?x=1\r\n"
                         b"    bel\\x07bs\\x08\r\n"
                         b"    esc\\x1B[2J.txt\r\n"
                         b"    tab\\x09here\r\n" % self.pyftpd.port)

    def test_addresses_stay_on_their_line_and_point_at_the_file(self):
        base = b"ftp://127.0.0.1:%d/ctl/" % self.pyftpd.port
        names = [b'"><b onmouseover=x>', b"100%25%23top%3Fx=1", b"bel%07bs%08",
                 b"esc%1B[2J.txt", b"tab%09here"]
        urls = run("ftp://127.0.0.1:%d/ctl" % self.pyftpd.port, "--report", "url", "--raw")
        self.assertEqual(urls.returncode, 0, urls.stderr)
        self.assertEqual(urls.stdout, b"".join(base + n + b"\r\n" for n in names))
        page = run("ftp://127.0.0.1:%d/ctl" % self.pyftpd.port, "--report", "html", "--raw")
        self.assertEqual(page.returncode, 0, page.stderr)
        html = [n.replace(b"<", b"&lt;").replace(b">", b"&gt;").replace(b'"', b"&quot;")
                for n in names]
        self.assertEqual(page.stdout,
                         b"<html><body>\r\n" +
                         b"".join(b'<br><a href="' + base + n + b'">' + base + n + b"</a>\r\n"
                                  for n in html) +
                         b"</body></html>\r\n")
        self.assertNotIn(b"<b ", page.stdout)


if __name__ == "__main__":
    TREEVOX = sys.argv.pop(1)
    unittest.main()
