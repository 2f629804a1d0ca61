"""Tests of the treevox command against a local folder and a loopback FTP server.

usage: treevox_cli_test.py PATH-TO-TREEVOX
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TREEVOX = None
HERE = os.path.dirname(os.path.abspath(__file__))


def gbk(text):
    return text.encode("gbk")


# Relative path (as text) -> size in bytes, or None for a folder.
FIXTURE = {
    "read me.txt": 12,
    ".hidden": 1,
    "中文目录": None,
    "中文目录/文件 一.txt": 300,
    "empty dir": None,
    "Sub": None,
    "Sub/deep": None,
    "Sub/deep/x.bin": 2000,
    "Sub/a.txt": 5,
}


def make_site(top, fixture):
    """Makes the folders and files of fixture (relative path -> size, or None for a folder;
    paths of the same type as top) below top, every folder readable by the servers."""
    for path in sorted(fixture):
        full = os.path.join(top, path)
        if fixture[path] is None:
            os.makedirs(full, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(b"z" * fixture[path])
    for folder, _, _ in os.walk(top):
        os.chmod(folder, 0o755)


def make_fixture(top):
    make_site(top, {gbk(path): size for path, size in FIXTURE.items()})


def name_key(name):
    """The sibling order: bytes with ASCII letters folded to lower case."""
    return bytes(c + 32 if 65 <= c <= 90 else c for c in name)


def expected_list(show_files=True):
    """The list report of FIXTURE, worked out from the folder alone."""
    lines = []

    def walk(folder):
        entries = sorted((gbk(n) for n in children(folder)), key=name_key)
        prefix = gbk(folder) if folder else b""
        for name in entries:
            path = (folder + "/" if folder else "") + name.decode("gbk")
            is_folder = FIXTURE[path] is None
            if show_files and not is_folder:
                lines.append((prefix or b"/") + b"\t" + name + b"\t" + str(FIXTURE[path]).encode())
            if not show_files and is_folder:
                lines.append((prefix + b"/" if prefix else b"") + name)
        for name in entries:
            path = (folder + "/" if folder else "") + name.decode("gbk")
            if FIXTURE[path] is None:
                walk(path)

    walk("")
    return b"".join(line + b"\r\n" for line in lines)


def children(folder):
    depth = folder.count("/") + 1 if folder else 0
    return [p.split("/")[-1] for p in FIXTURE
            if p.count("/") == depth and (not folder or p.startswith(folder + "/"))]


def json_entries(node, prefix=""):
    found = {}
    for child in node.get("children", []):
        path = prefix + child["name"]
        found[path] = None if child["type"] == "folder" else child["size"]
        if child["type"] == "folder":
            found.update(json_entries(child, path + "/"))
    return found


def run(*args, **kw):
    return subprocess.run([TREEVOX, *args], capture_output=True, timeout=60, **kw)


class FtpServer:
    def __init__(self, folder, *options):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "ftp_server.py"), folder, *options],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.port = int(self.process.stdout.readline())

    def stop(self):
        self.process.kill()
        self.process.wait()


class TreevoxCommand(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="treevox_cli_")
        cls.top = os.path.join(cls.work, "site")
        os.makedirs(cls.top)
        make_fixture(cls.top.encode())
        cls.server = FtpServer(cls.top)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.work)

    def url(self, path=""):
        return "ftp://127.0.0.1:%d%s" % (self.server.port, path)

    def test_local_json_holds_the_folder(self):
        result = run("--local", self.top, "--report", "json")
        self.assertEqual(result.returncode, 0, result.stderr)
        document = json.loads(result.stdout.decode("utf-8"))
        self.assertEqual(document["root"]["name"], "file://" + self.top)
        self.assertEqual(json_entries(document["root"]), FIXTURE)
        files = [s for s in FIXTURE.values() if s is not None]
        self.assertEqual(document["totals"],
                         {"folders": len(FIXTURE) - len(files), "files": len(files),
                          "bytes": sum(files)})

    def test_ftp_json_holds_the_folder_in_every_mode(self):
        for options in ([], ["--per-folder"], ["--active"], ["--active", "--per-folder"]):
            result = run(self.url("/"), "--report", "json", *options)
            self.assertEqual(result.returncode, 0, (options, result.stderr))
            document = json.loads(result.stdout.decode("utf-8"))
            self.assertEqual(document["root"]["name"], self.url())
            self.assertEqual(json_entries(document["root"]), FIXTURE, options)

    def test_list_reports_local_and_remote(self):
        for show_files in (True, False):
            extra = [] if show_files else ["--no-files"]
            for target in (["--local", self.top], [self.url()]):
                result = run(*target, "--report", "list", "--raw", *extra)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected_list(show_files), target)

    def test_a_starting_folder_below_the_root(self):
        result = run(self.url("/Sub/"), "--report", "url", "--credentials", "--no-files")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode(),
                         "ftp://anonymous:treevox%%40example.com@127.0.0.1:%d/Sub/deep\r\n"
                         % self.server.port)
        result = run("ftp://bob:secret@127.0.0.1:%d/Sub" % self.server.port, "--ascii",
                     "--no-extended")
        self.assertEqual(result.stdout.decode(),
                         "ftp://127.0.0.1:%d/Sub\r\n|   a.txt\r\n+---deep\r\n        x.bin\r\n"
                         % self.server.port)

    def test_output_file_and_encodings(self):
        target = os.path.join(self.work, "report.txt")
        written = run("--local", self.top, "-o", target)
        raw = run("--local", self.top, "--raw")
        utf8 = run("--local", self.top, "--utf8")
        self.assertEqual(written.returncode, 0, written.stderr)
        self.assertEqual(written.stdout, b"")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), raw.stdout)
        self.assertIn(b"\xa9\xb8\xa9\xa4", raw.stdout)  # GBK connectors
        # A3 A0, the blank connector, reads as an ideographic space (GBK A1 A1) in UTF-8.
        expected = raw.stdout.replace(b"\xa3\xa0", b"\xa1\xa1").decode("gbk").encode("utf-8")
        self.assertEqual(utf8.stdout, expected)

    def test_standard_output_follows_the_locale_pipe_or_file(self):
        # The report of a folder holding a GBK-named folder, as the dialog writes it.
        gbk_report = run("--local", self.top, "-o", os.path.join(self.work, "dialog.txt"))
        self.assertEqual(gbk_report.returncode, 0, gbk_report.stderr)
        with open(os.path.join(self.work, "dialog.txt"), "rb") as f:
            gbk_bytes = f.read()
        self.assertIn(gbk("中文目录"), gbk_bytes)
        utf8_bytes = gbk_bytes.replace(b"\xa3\xa0", b"\xa1\xa1").decode("gbk").encode("utf-8")
        self.assertIn("中文目录".encode("utf-8"), utf8_bytes)
        redirected = os.path.join(self.work, "redirected.txt")
        # (locale, extra options, how standard output is taken, expected bytes)
        cases = [
            ("zh_CN.UTF-8", [], "pipe", utf8_bytes),
            ("zh_CN.UTF-8", [], "file", utf8_bytes),
            ("C.UTF-8", [], "pipe", utf8_bytes),
            ("zh_CN.UTF-8", ["--raw"], "pipe", gbk_bytes),
            ("zh_CN.UTF-8", ["--raw"], "file", gbk_bytes),
            ("zh_CN.UTF-8", ["--utf8"], "file", utf8_bytes),
        ]
        for locale, extra, taken, expected in cases:
            env = dict(os.environ, LC_ALL=locale, LANG=locale)
            what = (locale, extra, taken)
            if taken == "pipe":
                result = run("--local", self.top, *extra, env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected, what)
                continue
            with open(redirected, "wb") as out:
                code = subprocess.run([TREEVOX, "--local", self.top, *extra], stdout=out,
                                      stderr=subprocess.PIPE, env=env, timeout=60).returncode
            self.assertEqual(code, 0, what)
            with open(redirected, "rb") as f:
                self.assertEqual(f.read(), expected, what)
        # -o FILE keeps the dialog's bytes whatever the locale, and takes --utf8.
        for extra, expected in (([], gbk_bytes), (["--utf8"], utf8_bytes)):
            target = os.path.join(self.work, "o.txt")
            env = dict(os.environ, LC_ALL="zh_CN.UTF-8")
            result = run("--local", self.top, "-o", target, *extra, env=env)
            self.assertEqual((result.returncode, result.stdout), (0, b""), result.stderr)
            with open(target, "rb") as f:
                self.assertEqual(f.read(), expected, extra)

    def test_exit_codes_and_messages(self):
        result = run("ftp://nobody:wrong@127.0.0.1:%d/" % self.server.port)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        self.assertTrue(result.stderr.startswith(b"treevox: 530"), result.stderr)
        self.assertEqual(result.stderr.count(b"\n"), 1)
        missing = run("--local", os.path.join(self.work, "no such folder"))
        self.assertEqual((missing.returncode, missing.stdout), (1, b""))
        self.assertTrue(missing.stderr.startswith(b"treevox: cannot read the folder "))
        for args in ([], ["--report", "pie", "--local", "."], ["ftp://"], ["http://x/"],
                     ["ftp://h:70000/"], ["--local"], ["--frobnicate"], ["ftp://a", "ftp://b"]):
            self.assertEqual(run(*args).returncode, 2, args)

    def test_ctrl_c_stops_the_listing_and_writes_the_partial_report(self):
        stalled = FtpServer(self.top, "--stall-list")
        try:
            process = subprocess.Popen([TREEVOX, "ftp://127.0.0.1:%d/" % stalled.port, "--raw",
                                        "--ascii"],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            time.sleep(1.5)
            process.send_signal(signal.SIGINT)
            out, err = process.communicate(timeout=30)
        finally:
            stalled.stop()
        self.assertEqual(process.returncode, 130, err)
        self.assertEqual(out, b"ftp://127.0.0.1:%d\t(0 folders, 0 files, 0 bytes, 0 bytes in "
                              b"total.)\r\n" % stalled.port)
        self.assertEqual(err, b"treevox: " + "该操作被用户中止。".encode("gbk") + b"\n")


if __name__ == "__main__":
    TREEVOX = sys.argv.pop(1)
    unittest.main()
