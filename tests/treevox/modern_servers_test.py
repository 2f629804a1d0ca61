"""The treevox command against pyftpdlib serving UTF-8 names, which it announces with UTF8
and MLST in its FEAT reply: Chinese names, a character GBK cannot hold, names beginning with
blanks and names holding " -> ". Each report is checked name by name, folder by folder (MLSD)
and recursively; then a server refusing FEAT (names as GBK bytes, as before), one refusing
MLSD (LIST instead, the same report wherever LIST can carry the names) and one refusing PASV
(EPSV instead).

usage: modern_servers_test.py [--emulator PROGRAM] PATH-TO-TREEVOX [unittest arguments]
With --emulator the command (the Windows build) runs under it, in the cases that say so.
"""
import json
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
EMULATOR = None

SMILE = "\U0001F600"
# Relative path -> size, or None for a folder.
FIXTURE = {
    "报告": None,
    "报告/说明.txt": 3,
    "报告/%s.txt" % SMILE: 2,
    "报告/子 -> 目录": None,
    "报告/子 -> 目录/文件.txt": 9,
    "表情%s目录" % SMILE: None,
    "表情%s目录/深.txt" % SMILE: 4,
    "  lead": None,
    "  lead/inner.txt": 5,
    "  spaced.txt": 6,
    "a -> b": 7,
    "plain.txt": 8,
}


def gbk(name):
    """A name as the GBK reports show it: "?" for what GBK cannot hold."""
    return name.encode("gbk", errors="replace")


def url_name(name):
    return b"".join(c.encode("gbk") if c.isascii() or can_gbk(c) else
                    b"".join(b"%%%02X" % b for b in c.encode("utf-8")) for c in name)


def html_name(name):
    return b"".join(c.encode("gbk") if c.isascii() or can_gbk(c) else
                    b"&#%d;" % ord(c) for c in name).replace(b">", b"&gt;")


def can_gbk(character):
    try:
        character.encode("gbk")
        return True
    except UnicodeEncodeError:
        return False


def walk(fixture):
    """(folder, name, size) of every entry in report order: a folder's own entries in name
    order, then its folders one by one."""
    out = []

    def visit(folder):
        depth = folder.count("/") + 1 if folder else 0
        names = sorted((p.split("/")[-1] for p in fixture
                        if p.count("/") == depth and (not folder or p.startswith(folder + "/"))),
                       key=lambda n: name_key(n.encode("utf-8")))
        for name in names:
            path = folder + "/" + name if folder else name
            out.append((folder, name, fixture[path]))
        for name in names:
            path = folder + "/" + name if folder else name
            if fixture[path] is None:
                visit(path)

    visit("")
    return out


def expected_list(fixture, shown):
    lines = []
    for folder, name, size in walk(fixture):
        if size is not None:
            path = b"/".join(shown(part) for part in folder.split("/")) if folder else b"/"
            lines.append(path + b"\t" + shown(name) + b"\t" + str(size).encode())
    return b"".join(line + b"\r\n" for line in lines)


def expected_urls(fixture, base, shown):
    return b"".join(base + b"".join(shown(part) + b"/" for part in folder.split("/") if part) +
                    shown(name) + b"\r\n"
                    for folder, name, size in walk(fixture) if size is not None)


def json_entries(text):
    """Every entry of a JSON report as (path, size or None)."""
    entries = {}

    def visit(node, prefix):
        for child in node.get("children", []):
            path = prefix + child["name"]
            entries[path] = None if child["type"] == "folder" else child["size"]
            visit(child, path + "/")

    visit(json.loads(text)["root"], "")
    return entries


def run(*args, emulated=False, env=None):
    command = [TREEVOX, *args]
    if emulated:
        command = [EMULATOR, *command]
    return subprocess.run(command, capture_output=True, timeout=120, env=env)


class ModernServers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="treevox_utf8_")
        cls.top = os.path.join(cls.work, "site")
        make_site(cls.top, FIXTURE)
        cls.servers = {option: FtpServer(cls.top, *([option] if option else []))
                       for option in ("", "--no-feat", "--no-mlsd", "--no-pasv")}
        os.chmod(cls.work, 0o755)
        # vsftpd offers UTF8 (not MLST) with utf8_filesystem, and lists recursively.
        cls.vsftpd = None if EMULATOR else Vsftpd(cls.work, cls.top, "utf8", "utf8_filesystem=YES",
                                                  "ls_recurse_enable=YES", "max_per_ip=0")

    @classmethod
    def tearDownClass(cls):
        for server in cls.servers.values():
            server.stop()
        if cls.vsftpd:
            cls.vsftpd.stop()
        shutil.rmtree(cls.work)

    def url(self, option=""):
        return "ftp://127.0.0.1:%d/" % self.servers[option].port

    def report(self, *args, option="", emulated=False, status=0):
        result = run(self.url(option), *args, emulated=emulated)
        self.assertEqual(result.returncode, status, (args, option, result.stderr))
        return result.stdout

    def test_each_report_shows_each_name_folder_by_folder(self):
        base = self.url().encode()
        self.assertEqual(self.report("--per-folder", "--report", "list", "--raw"),
                         expected_list(FIXTURE, gbk))
        self.assertEqual(self.report("--per-folder", "--report", "list", "--utf8"),
                         expected_list(FIXTURE, lambda n: n.encode("utf-8")))
        self.assertEqual(self.report("--per-folder", "--report", "url", "--raw"),
                         expected_urls(FIXTURE, base, url_name))
        self.assertEqual(self.report("--per-folder", "--report", "url", "--utf8"),
                         expected_urls(FIXTURE, base, lambda n: n.encode("utf-8")))
        page = self.report("--per-folder", "--report", "html", "--raw")
        links = [line for line in page.split(b"\r\n") if line.startswith(b"<br>")]
        self.assertEqual(links, [b'<br><a href="%s">%s</a>' % (a, a)
                                 for a in expected_urls(FIXTURE, base, html_name).split(b"\r\n")
                                 if a])
        self.assertEqual(json_entries(self.report("--per-folder", "--report", "json")), FIXTURE)

    def test_a_walk_over_several_connections_gives_the_same_bytes(self):
        for report in ("json", "tree", "url"):
            one = self.report("--per-folder", "--report", report, "--raw")
            three = self.report("--per-folder", "--connections", "3", "--report", report, "--raw")
            self.assertEqual(three, one, report)

    def test_the_tree_report_in_gbk_and_in_utf8(self):
        gbk_tree = self.report("--per-folder", "--raw", "--ascii", "--no-extended")
        utf8_tree = self.report("--per-folder", "--utf8", "--ascii", "--no-extended")
        for folder, name, _ in walk(FIXTURE):
            depth = folder.count("/") + 1 if folder else 0
            for report, shown in ((gbk_tree, gbk), (utf8_tree, lambda n: n.encode("utf-8"))):
                lines = [line[4 * depth + 4:] for line in report.split(b"\r\n")[1:]]
                self.assertIn(shown(name), lines, (name, report))
        self.assertIn(b"|   ?.txt\r\n", gbk_tree)
        self.assertIn(b"+---  lead\r\n", gbk_tree)

    def test_a_recursive_listing_gives_the_same_names(self):
        # One LIST -alR: a Unix listing cannot carry leading blanks, the rest is the same.
        carried = {p: s for p, s in FIXTURE.items() if not p.split("/")[-1].startswith(" ")
                   and not p.startswith(" ")}
        listed = json_entries(self.report("--report", "json"))
        self.assertEqual({p: s for p, s in listed.items() if p in carried}, carried)

    def test_a_server_refusing_feat_is_listed_as_before(self):
        # Names are its bytes taken as GBK, and LIST loses the leading blanks: the folder
        # "  lead" is asked for as "lead", which the server does not have.
        result = run(self.url("--no-feat"), "--per-folder", "--report", "list", "--raw")
        self.assertEqual((result.returncode, result.stderr),
                         (3, b"treevox: folder not listed: /lead/: 550 No such file or "
                             b"directory.\n"))
        carried = {p.replace("  spaced", "spaced"): s for p, s in FIXTURE.items()
                   if not p.startswith("  lead")}
        self.assertEqual(result.stdout, expected_list(carried, lambda n: n.encode("utf-8")))

    def test_a_server_refusing_mlsd_gives_the_same_report_with_list(self):
        # Below 报告 every name is one that LIST carries; the starting path is the user's GBK.
        for report in ("list", "url", "html", "json", "tree"):
            reports = []
            for option in ("", "--no-mlsd"):
                result = run(self.url(option).encode() + "报告".encode("gbk"), "--per-folder",
                             "--report", report, "--raw")
                self.assertEqual(result.returncode, 0, (report, option, result.stderr))
                # The two servers differ in their port only.
                reports.append(result.stdout.replace(self.url(option).encode(), b"ftp://s/"))
            self.assertEqual(reports[0], reports[1], report)
            self.assertIn("文件.txt".encode("gbk" if report != "json" else "utf-8"), reports[0])

    @unittest.skipIf(EMULATOR or "--emulator" in sys.argv, "the Linux command only")
    def test_vsftpd_lists_utf8_names_recursively_from_a_gbk_starting_path(self):
        # Below 报告 every name is one that a Unix LIST carries.
        below = {p[len("报告/"):]: s for p, s in FIXTURE.items() if p.startswith("报告/")}
        url = b"ftp://127.0.0.1:%d/" % self.vsftpd.port + "报告".encode("gbk")
        for mode in ([], ["--per-folder"], ["--active"]):
            for report, shown in (("--utf8", lambda n: n.encode("utf-8")), ("--raw", gbk)):
                result = run(url, "--report", "list", report, *mode)
                self.assertEqual(result.returncode, 0, (mode, result.stderr))
                self.assertEqual(result.stdout, expected_list(below, shown), (mode, report))

    @unittest.skipIf(EMULATOR or "--emulator" in sys.argv, "the Linux command only")
    def test_a_local_folder_reads_its_names_in_the_locales_character_set(self):
        for locale, shown in (("C.UTF-8", gbk), ("C", lambda n: n.encode("utf-8"))):
            env = dict(os.environ, LC_ALL=locale)
            result = run("--local", self.top, "--report", "list", "--raw", env=env)
            self.assertEqual(result.returncode, 0, (locale, result.stderr))
            self.assertEqual(result.stdout, expected_list(FIXTURE, shown), locale)
        utf8 = run("--local", self.top, "--report", "list", "--utf8",
                   env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.assertEqual(utf8.stdout, expected_list(FIXTURE, lambda n: n.encode("utf-8")))

    def test_a_server_refusing_pasv_is_listed_through_epsv(self):
        for report in ("json", "tree"):
            args = ("--per-folder", "--report", report, "--raw")
            roots = [self.url(option).rstrip("/").encode() for option in ("--no-pasv", "")]
            self.assertEqual(self.report(*args, option="--no-pasv").replace(roots[0], b"ftp://s"),
                             self.report(*args).replace(roots[1], b"ftp://s"), report)

    @unittest.skipUnless(EMULATOR or "--emulator" in sys.argv, "the Windows build only")
    def test_the_windows_command_shows_the_same_names(self):
        self.assertEqual(
            self.report("--per-folder", "--report", "list", "--raw", emulated=True),
            expected_list(FIXTURE, gbk))
        self.assertEqual(json_entries(self.report("--per-folder", "--report", "json",
                                                  emulated=True)), FIXTURE)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--emulator"]:
        EMULATOR = sys.argv.pop(2)
        sys.argv.pop(1)
    TREEVOX = sys.argv.pop(1)
    unittest.main()
