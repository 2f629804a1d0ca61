"""Tests of treevox --connections N: the folder-by-folder walk over several connections.

usage: connections_test.py [--emulator PROGRAM] PATH-TO-TREEVOX [unittest arguments]

vsftpd and pyftpdlib (through our slow_ftp_server.py) serve a tree with nested, empty,
unreadable and GBK-named folders on loopback; walks over several connections must write the
same bytes, exit status and messages as the walk over one. With --emulator the command (the
Windows treevox.com) runs through it, under Wine.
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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "ftp"))
from real_servers import free_port, wait_for_port  # noqa: E402
from treevox_cli_test import json_entries  # noqa: E402

TREEVOX = None
EMULATOR = None
STOPPED = "treevox: 该操作被用户中止。\n".encode("gbk")

# Relative path -> size in bytes, or None for a folder. "locked" may not be read by others.
FIXTURE = {
    "read me.txt": 12,
    "Empty Two": None,
    "empty one": None,
    "locked": None,
    "locked/secret.txt": 9,
    "n": None,
    "n/a": None,
    "n/a/b": None,
    "n/a/b/c": None,
    "n/a/b/c/leaf.txt": 77,
    "n/A.txt": 3,
    "中文目录": None,
    "中文目录/文件 一.txt": 300,
    "中文目录/子目录": None,
    "中文目录/子目录/深.txt": 41,
}
FIXTURE.update({"wide/w%02d" % i: None for i in range(12)})
FIXTURE.update({"wide/w%02d/f%d.bin" % (i, i): i * 10 for i in range(12)})
FIXTURE["wide"] = None
UNREADABLE = {"locked/secret.txt"}
# How each server takes a LIST of "locked": pyftpdlib refuses it, so the command names it and
# ends with its own status; vsftpd sends an empty listing with a 226, a listed folder.
REFUSED = b"treevox: folder not listed: /locked/: 550 Permission denied.\n"
LOCKED = {"vsftpd": (0, b""), "pyftpdlib": (3, REFUSED)}


def make_fixture(top):
    for path in sorted(FIXTURE):
        full = os.path.join(top, path.encode("gbk"))
        if FIXTURE[path] is None:
            os.makedirs(full, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as out:
                out.write(b"v" * FIXTURE[path])
    for folder, _, _ in os.walk(top):
        os.chmod(folder, 0o755)
    os.chmod(os.path.join(top, b"locked"), 0o700)


def wait_until(condition, what, timeout=20):
    deadline = time.time() + timeout
    while not condition():
        if time.time() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.02)


def command(*args):
    return ([EMULATOR] if EMULATOR else []) + [TREEVOX, *args]


def run(*args):
    return subprocess.run(command(*args), capture_output=True, timeout=120)


class SlowServer:
    """slow_ftp_server.py, with the figures it writes about its sessions."""

    def __init__(self, folder, *options):
        self.sessions = tempfile.mktemp(prefix="treevox_sessions_")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "slow_ftp_server.py"), folder,
             "--sessions", self.sessions, *options],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.port = int(self.process.stdout.readline())

    def figures(self):
        """(sessions open, most open at once, LISTs left hanging, sessions lost)."""
        with open(self.sessions) as f:
            return tuple(int(v) for v in f.read().split())

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        os.remove(self.sessions)


class Vsftpd:
    def __init__(self, work, root, name, *settings):
        self.port = free_port()
        empty = os.path.join(work, "empty-" + name)
        os.makedirs(empty, mode=0o555)
        config = os.path.join(work, name + ".conf")
        with open(config, "w") as out:
            out.write("\n".join([
                "listen=YES", "listen_ipv6=NO", "listen_address=127.0.0.1",
                "listen_port=%d" % self.port, "background=NO",
                "anonymous_enable=YES", "anon_root=" + root, "no_anon_password=YES",
                "local_enable=NO", "write_enable=NO", "pasv_enable=YES", "port_enable=YES",
                "connect_from_port_20=NO", "seccomp_sandbox=NO", "use_localtime=NO",
                "secure_chroot_dir=" + empty, "dirmessage_enable=NO", "max_clients=0",
                *settings, ""]))
        self.process = subprocess.Popen(["/usr/sbin/vsftpd", config])
        wait_for_port(self.port, self.process, "vsftpd")

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Connections(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="treevox_connections_")
        os.chmod(cls.work, 0o755)
        cls.top = os.path.join(cls.work, "site")
        make_fixture(cls.top.encode())
        cls.servers = {
            "vsftpd": Vsftpd(cls.work, cls.top, "open", "max_per_ip=0"),
            "pyftpdlib": SlowServer(cls.top, "--unreadable"),
        }
        cls.capped = {
            "vsftpd": Vsftpd(cls.work, cls.top, "capped", "max_per_ip=2"),
            "pyftpdlib": SlowServer(cls.top, "--unreadable", "--max-per-address", "2",
                                    "--delay", "10"),
        }

    @classmethod
    def tearDownClass(cls):
        for server in list(cls.servers.values()) + list(cls.capped.values()):
            server.stop()
        shutil.rmtree(cls.work)

    def url(self, server):
        return "ftp://127.0.0.1:%d/" % server.port

    def test_one_connection_lists_every_readable_entry(self):
        expected = {p: s for p, s in FIXTURE.items() if p not in UNREADABLE}
        for name, server in self.servers.items():
            result = run(self.url(server), "--per-folder", "--report", "json")
            self.assertEqual((result.returncode, result.stderr), LOCKED[name], name)
            document = json.loads(result.stdout.decode("utf-8"))
            self.assertEqual(json_entries(document["root"]), expected, name)

    def test_four_connections_write_the_bytes_of_one(self):
        reports = (["--report", "tree", "--raw"], ["--report", "json"],
                   ["--report", "list", "--active"], ["--report", "url", "--no-files"])
        for name, server in self.servers.items():
            for report in reports:
                one = run(self.url(server), "--per-folder", *report)
                four = run(self.url(server), "--per-folder", "--connections", "4", *report)
                self.assertGreater(len(one.stdout), 0, (name, report))
                self.assertEqual((four.returncode, four.stdout, four.stderr),
                                 (one.returncode, one.stdout, one.stderr), (name, report))

    def test_a_server_taking_two_connections_gets_the_walk_over_two(self):
        notice = b"treevox: the server took 2 of 4 connections ("
        # vsftpd may refuse after the walk is done, which then needs no notice; the slow
        # server refuses long before.
        for name, server, told in (("vsftpd", self.capped["vsftpd"], (0, 1)),
                                   ("pyftpdlib", self.capped["pyftpdlib"], (1,))):
            one = run(self.url(server), "--per-folder", "--raw")
            four = run(self.url(server), "--per-folder", "--raw", "--connections", "4")
            status, missing = LOCKED[name]
            self.assertEqual((one.returncode, one.stderr), (status, missing), name)
            self.assertEqual((four.returncode, four.stdout), (status, one.stdout), name)
            self.assertTrue(four.stderr.endswith(missing), (name, four.stderr))
            lines = four.stderr[:len(four.stderr) - len(missing)].splitlines()
            self.assertIn(len(lines), told, (name, four.stderr))
            for line in lines:
                self.assertTrue(line.startswith(notice), (name, line))
                self.assertTrue(line.endswith(b"; the walk goes on with 2"), (name, line))

    def test_the_server_sees_as_many_sessions_as_connections_asked(self):
        server = SlowServer(self.top, "--unreadable", "--delay", "20")
        try:
            reports = {}
            for count in (1, 2, 4):
                result = run(self.url(server), "--per-folder", "--raw",
                             "--connections", str(count))
                self.assertEqual((result.returncode, result.stderr), LOCKED["pyftpdlib"])
                reports[count] = result.stdout
                wait_until(lambda: server.figures()[0] == 0, "the sessions to close")
                self.assertEqual(server.figures()[1], count)
            self.assertEqual(reports[2], reports[1])
            self.assertEqual(reports[4], reports[1])
        finally:
            server.stop()

    def test_folders_of_a_lost_connection_go_to_the_others(self):
        server = SlowServer(self.top, "--unreadable", "--lose-sessions", "2", "--delay", "5")
        try:
            one = run(self.url(server), "--per-folder", "--raw")
            four = run(self.url(server), "--per-folder", "--raw", "--connections", "4")
            wait_until(lambda: server.figures()[0] == 0, "the sessions to close")
            lost = server.figures()[3]
        finally:
            server.stop()
        self.assertEqual((one.returncode, one.stderr), LOCKED["pyftpdlib"])
        self.assertEqual((four.returncode, four.stdout, four.stderr),
                         (one.returncode, one.stdout, one.stderr))
        self.assertEqual(lost, 2)

    def test_ctrl_c_stops_every_connection_and_reports_what_was_listed(self):
        server = SlowServer(self.top, "--unreadable", "--stall-below-root")
        try:
            process = subprocess.Popen(
                command("ftp://127.0.0.1:%d/" % server.port, "--per-folder", "--report",
                        "json", "--raw", "--connections", "4"),
                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            # Every connection hangs in a LIST below the top: nothing more can arrive.
            wait_until(lambda: server.figures()[2] == 4, "four hanging listings")
            process.send_signal(signal.SIGINT)
            out, err = process.communicate(timeout=30)
            wait_until(lambda: server.figures()[0] == 0, "every session to close")
        finally:
            server.stop()
        self.assertEqual((process.returncode, err), (130, STOPPED))
        top_level = {p: s for p, s in FIXTURE.items() if "/" not in p}
        self.assertEqual(json_entries(json.loads(out.decode("utf-8"))["root"]), top_level)


class ConnectionsUnderWine(unittest.TestCase):
    """The Windows command: one walk over four connections against pyftpdlib."""

    def test_four_connections_write_the_bytes_of_one(self):
        work = tempfile.mkdtemp(prefix="treevox_connections_")
        os.chmod(work, 0o755)
        top = os.path.join(work, "site")
        make_fixture(top.encode())
        server = SlowServer(top, "--unreadable", "--delay", "20")
        try:
            url = "ftp://127.0.0.1:%d/" % server.port
            one = run(url, "--per-folder", "--raw")
            four = run(url, "--per-folder", "--raw", "--connections", "4")
            wait_until(lambda: server.figures()[0] == 0, "the sessions to close")
            most = server.figures()[1]
        finally:
            server.stop()
            shutil.rmtree(work)
        # pyftpdlib refuses "locked": the command names it and ends with its own status.
        self.assertEqual(one.returncode, 3, one.stderr)
        self.assertIn(b"folder not listed: /locked/: 550 Permission denied.", one.stderr)
        self.assertIn("中文目录".encode("gbk"), one.stdout)
        self.assertEqual((four.returncode, four.stdout, four.stderr),
                         (one.returncode, one.stdout, one.stderr))
        self.assertEqual(most, 4)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--emulator"]:
        EMULATOR = sys.argv.pop(2)
        sys.argv.pop(1)
    TREEVOX = sys.argv.pop(1)
    unittest.main()
