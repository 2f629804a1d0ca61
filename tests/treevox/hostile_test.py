"""The treevox command against broken and hostile servers (hostile_server.py on loopback)
and unreadable local folders: one table, one row per case.

usage: hostile_test.py [--emulator PROGRAM] PATH-TO-TREEVOX [unittest arguments]

Natively every row runs; with --emulator (the Windows treevox.com under Wine) the rows
marked as their family's representative run.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TREEVOX = None
EMULATOR = None
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from hostile_server import Started  # noqa: E402

# A time-out short enough for the table, long enough for a loaded machine's loopback.
TIMEOUT = "3"
# The engine's texts reach standard error as the dialog shows them: GBK with --raw.
STALLED_REPLY = "服务器在 3 秒内没有回复".encode("gbk")
STALLED_DATA = "数据连接在 3 秒内没有收到列表数据".encode("gbk")


class Row:
    def __init__(self, name, case, args, status, errors=(), present=(), absent=(),
                 family=None, served=None):
        self.name = name
        self.case = case            # the server's misbehaviour; None: no server
        self.args = args            # "{url}" stands for the server's URL
        self.status = status
        self.errors = errors        # fragments standard error holds
        self.present = present      # fragments the report holds
        self.absent = absent        # fragments the report must not hold
        self.family = family        # set on the row that runs under Wine too
        self.served = served        # commands the server must (True) or must not (False) see


ROWS = [
    # Folders that could not be listed: named, the walk goes on, status 3.
    Row("refused_folder_is_named", "refuse-a", ["{url}", "--per-folder"], 3,
        errors=[b"treevox: folder not listed: /a/: 550 No access to /a/"],
        present=[b"in-b.txt", b"top.txt"], absent=[b"in-a.txt"], family="missing"),
    Row("refused_folder_over_two_connections", "refuse-a",
        ["{url}", "--per-folder", "--connections", "2"], 3,
        errors=[b"treevox: folder not listed: /a/: 550 No access to /a/"],
        present=[b"in-b.txt"], absent=[b"in-a.txt"]),
    Row("broken_off_folder_is_named", "break-a", ["{url}", "--per-folder"], 3,
        errors=[b"treevox: folder not listed: /a/: 426 Connection broken off"],
        present=[b"in-b.txt"]),
    Row("pasv_reply_without_parentheses", "pasv-bare", ["{url}"], 0,
        present=[b"in-a.txt", b"in-b.txt"], family="pasv"),
    Row("pasv_reply_naming_port_zero", "pasv-port-zero", ["{url}"], 1,
        errors=["PASV 回复中没有可用的数据地址: 227 Entering Passive Mode (127,0,0,1,0,0)"
                .encode("gbk")]),
    Row("control_closed_mid_transfer", "close-mid-data", ["{url}"], 1,
        errors=["treevox: 服务器关闭了控制连接".encode("gbk")]),
    # Servers that stop answering: the time-out ends the run, the report of what arrived kept.
    Row("stall_before_greeting", "stall-greeting", ["{url}", "--timeout", TIMEOUT], 1,
        errors=[STALLED_REPLY], family="timeout"),
    Row("stall_after_user", "stall-user", ["{url}", "--timeout", TIMEOUT], 1,
        errors=[STALLED_REPLY]),
    Row("stall_after_150", "stall-150", ["{url}", "--timeout", TIMEOUT], 1,
        errors=[STALLED_DATA]),
    Row("stall_in_the_data", "stall-data", ["{url}", "--timeout", TIMEOUT], 1,
        errors=[STALLED_DATA], present=[b"a\t(0 folders", b"b\t(0 folders"]),
    Row("stall_before_226", "stall-226", ["{url}", "--timeout", TIMEOUT], 1,
        errors=[STALLED_REPLY], present=[b"in-a.txt", b"in-b.txt"]),
    Row("stall_per_folder_keeps_the_top", "stall-226",
        ["{url}", "--per-folder", "--timeout", TIMEOUT], 1,
        errors=[STALLED_REPLY], present=[b"top.txt"]),
    # Walks that would never end.
    Row("server_ignoring_the_path", "ignore-path", ["{url}", "--per-folder"], 1,
        errors=["服务器忽略 LIST 命令中的目录（子目录的列表与上级目录相同），遍历停止于 /a/"
                .encode("gbk")],
        present=[b"top.txt"], family="endless"),
    Row("server_ignoring_path_and_recursion", "ignore-path", ["{url}"], 1,
        errors=["遍历停止于 /a/".encode("gbk")]),
    Row("server_ignoring_the_path_over_two_connections", "ignore-path",
        ["{url}", "--per-folder", "--connections", "2"], 1,
        errors=["遍历停止于 /a/".encode("gbk")]),
    Row("folder_header_inside_a_listing", "header-inside", ["{url}", "--per-folder"], 1,
        errors=["一个目录的列表中含有目录标题行，遍历停止于 /a/".encode("gbk")],
        present=[b"in-a.txt"], absent=[b"again"]),
    # A recursive listing's folder header longer than any LIST could name: named, left out.
    Row("recursive_header_too_long", "long-header", ["{url}"], 3,
        errors=[b"treevox: folder not listed: /" + b"x" * 255 + b"...: Folder path too long"],
        present=[b"in-a.txt", b"in-b.txt"], absent=[b"beyond.txt"], family="header"),
    # A server ignoring -R whose first entry ends in ":" is still walked folder by folder.
    Row("recursion_ignored_with_a_colon_name", "colon-first", ["{url}"], 0,
        present=[b"aaa:", b"in-a.txt", b"in-b.txt"]),
    # Replies without end.
    Row("multi_line_reply_without_end", "endless-reply", ["{url}"], 1,
        errors=["treevox: 服务器的回复超过 10000 行或 1 MiB".encode("gbk")], family="reply"),
    # CR, LF and NUL never reach a command.
    Row("line_break_in_the_user", "plain", ["ftp://me%0D%0ADELE%20top.txt@{host}/"], 2,
        errors=[b"the user holds CR, LF or NUL"], served=False, family="injection"),
    Row("line_break_in_the_password", "plain", ["ftp://me:pw%0ASITE%20CHMOD%20777%20x@{host}/"],
        2, errors=[b"the password holds CR, LF or NUL"], served=False),
    Row("line_break_in_the_path", "plain", ["ftp://{host}/pub%0D%0ADELE%20top.txt"], 2,
        errors=[b"the path holds CR, LF or NUL"], served=False),
    Row("nul_in_the_user", "plain", ["ftp://me%00x@{host}/"], 2,
        errors=[b"the user holds CR, LF or NUL"], served=False),
    Row("line_break_in_a_firewall_field", "plain",
        ["{url}", "--firewall-user", "fw\r\nDELE top.txt"], 2,
        errors=[b"the firewall user holds CR, LF or NUL"], served=False),
    # The data connection goes to the server and comes from the server only.
    Row("pasv_naming_another_host", "pasv-foreign", ["{url}", "--utf8"], 0,
        errors=["服务器的 PASV 回复指向另一地址 127.0.0.2，已改为连接服务器自身的地址 "
                "127.0.0.1。".encode("utf-8")],
        present=[b"in-a.txt", b"in-b.txt"], absent=[b"from-the-other-host"], family="address"),
    Row("pasv_naming_another_host_over_two_connections", "pasv-foreign",
        ["{url}", "--utf8", "--per-folder", "--connections", "2"], 0,
        errors=["服务器的 PASV 回复指向另一地址 127.0.0.2".encode("utf-8")],
        present=[b"in-a.txt", b"in-b.txt"], absent=[b"from-the-other-host"]),
    Row("active_mode_takes_the_server_only", "active-intruder", ["{url}", "--active"], 0,
        present=[b"in-a.txt", b"in-b.txt"], absent=[b"from-the-intruder"]),
    # Local folders that cannot be read.
    Row("local_folder_too_deep", None, ["--local", "{deep}"], 3,
        errors=[b": path too long"], present=[b"level"]),
    Row("local_folder_without_access", None, ["--local", "{locked}"], 3,
        errors=[b"/shut/: no access"], present=[b"open.txt"]),
]

# The disk where the listing file grows fills up: a private, small temporary disk.
DISK_ROW = Row("disk_almost_full", "endless-list", ["{url}"], 1,
               errors=["列表文件所在磁盘的剩余空间不足 64 MiB，列表已停止".encode("gbk")],
               present=[b"file-000000001.txt"], family="disk")


def make_deep_folder(top):
    """A folder path far beyond the system's limit, made one level at a time."""
    name = "level" + "x" * 200
    descriptor = os.open(top, os.O_RDONLY)
    for _ in range(25):
        os.mkdir(name, dir_fd=descriptor)
        inner = os.open(name, os.O_RDONLY, dir_fd=descriptor)
        os.close(descriptor)
        descriptor = inner
    os.close(descriptor)


def make_locked_folder(top):
    os.makedirs(os.path.join(top, "shut"))
    with open(os.path.join(top, "shut", "hidden.txt"), "w") as out:
        out.write("x")
    with open(os.path.join(top, "open.txt"), "w") as out:
        out.write("x")
    os.chmod(os.path.join(top, "shut"), 0o700)


class Hostile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="treevox_hostile_")
        os.chmod(cls.work, 0o755)
        cls.deep = os.path.join(cls.work, "deep")
        os.mkdir(cls.deep)
        make_deep_folder(cls.deep)
        cls.locked = os.path.join(cls.work, "locked")
        make_locked_folder(cls.locked)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def command(self, row, port, prefix=()):
        host = "127.0.0.1:%d" % port
        args = [a.format(url="ftp://%s/" % host, host=host, deep=self.deep, locked=self.locked)
                for a in row.args]
        return [*prefix, *([EMULATOR] if EMULATOR else []), TREEVOX, "--raw", *args]

    def check(self, row, result, log):
        self.assertEqual(result.returncode, row.status, (row.name, result.stderr))
        for fragment in row.errors:
            self.assertIn(fragment, result.stderr, row.name)
        for fragment in row.present:
            self.assertIn(fragment, result.stdout, row.name)
        for fragment in row.absent:
            self.assertNotIn(fragment, result.stdout, row.name)
        if row.served is False:
            # Refused before any connection: the server saw no command at all.
            self.assertFalse(os.path.exists(log) and os.path.getsize(log) > 0, row.name)

    def run_row(self, row, prefix=()):
        log = os.path.join(self.work, row.name + ".log")
        server = Started(row.case, log) if row.case else None
        try:
            # Every row ends by itself well within this: the command's own limits end it.
            result = subprocess.run(self.command(row, server.port if server else 0, prefix),
                                    capture_output=True, timeout=120)
        finally:
            if server:
                server.stop()
        self.check(row, result, log)

    def test_rows(self):
        for row in ROWS:
            if EMULATOR and not row.family:
                continue
            with self.subTest(row.name):
                if row.name == "local_folder_without_access":
                    self.run_unprivileged(row)
                elif EMULATOR and row.case is None:
                    continue
                else:
                    self.run_row(row)

    def run_unprivileged(self, row):
        # Root reads every folder: the command runs as nobody, as a user would.
        if EMULATOR:
            return
        self.run_row(row, prefix=("/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                  "--clear-groups"))

    def test_disk_almost_full(self):
        if EMULATOR:
            return
        disk = os.path.join(self.work, "disk")
        os.mkdir(disk)
        # A private mount namespace: the small disk goes away with the command.
        mount = "mount -t tmpfs -o size=80m tmpfs %s && TMPDIR=%s exec \"$@\"" % (disk, disk)
        self.run_row(DISK_ROW, prefix=("/usr/bin/unshare", "--mount", "/bin/sh", "-c", mount,
                                       "sh"))


if __name__ == "__main__":
    if sys.argv[1:2] == ["--emulator"]:
        EMULATOR = sys.argv.pop(2)
        sys.argv.pop(1)
    TREEVOX = sys.argv.pop(1)
    unittest.main()
