"""GUI tests of Treevox.exe in the Wine desktop, driven with real keys and mouse against
real FTP servers on loopback.   usage: treevox_gui_test.py CASE

Each case runs its own copy of the program in a fresh folder, so that the INI file and the
help page beside it are the case's own. Expected reports come from report_oracle.exe, which
builds the tree from the test's own fixture and runs the report writers on it.
"""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wine"))
import bench  # noqa: E402
import glyphs  # noqa: E402
from ftp_peer import Pyftp, Vsftpd  # noqa: E402

BIN = os.path.join(bench.BINARY_DIR, "bin")
ORACLE = os.path.join(bench.BINARY_DIR, "tests", "lister_app", "report_oracle.exe")

# Control identifiers of the main dialog (lister/app/resource.h).
CONNECT, HOST, PORT, USER, PASSWORD, PASV, REMOTE_PATH, LIST_R = 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007
FIREWALL, SAVE_SITE, LOAD_SITE, EXTENDED, TREE_FILES, CHINESE, TREE = 1008, 1009, 1010, 1011, 1012, 1013, 1014
LIST_FILES, HTML, LIST, URL, CREDENTIALS, ABOUT, SAVE = 1015, 1016, 1017, 1018, 1019, 1020, 1021
HELP, SCHEDULE, LOCAL, STATUS, VIEW = 1022, 1023, 1024, 1025, 1026
SITE_NAME, SITE_LIST, SITE_DELETE = 1101, 1102, 1103
FW_HOST, FW_PORT, FW_USER, FW_PASSWORD, FW_TYPE = 1201, 1202, 1203, 1204, 1210
IDOK, IDCANCEL, IDYES = 1, 2, 6


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def winpath(path):
    return "Z:" + path.replace("/", "\\")


def wait_for(probe, what, timeout=60):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.3)
    raise Failure(f"timed out waiting for {what}")


class App:
    """One copy of Treevox.exe in a folder of its own, and its main dialog."""

    def __init__(self, with_help=True):
        self.folder = tempfile.mkdtemp(prefix="tvx-app-")
        shutil.copy(os.path.join(BIN, "Treevox.exe"), self.folder)
        if with_help:
            shutil.copy(os.path.join(BIN, "Treevox.htm"), self.folder)
        self.ini = os.path.join(self.folder, "Treevox.ini")
        self.proc = bench.start(os.path.join(self.folder, "Treevox.exe"))
        self.dialog = wait_for(lambda: self._own_window("Treevox"), "the main dialog")
        time.sleep(0.5)

    def _own_window(self, title):
        w = bench.find_window(title)
        return w if w and w.visible else None

    def ctl(self, control_id, parent=None):
        return bench.control(parent or self.dialog.hwnd, control_id)

    def click(self, control_id, parent=None):
        c = self.ctl(control_id, parent)
        bench.click((c.left + c.right) // 2, (c.top + c.bottom) // 2)

    def set_text(self, control_id, text, parent=None):
        self.click(control_id, parent)
        bench.key("End", "shift+Home", "BackSpace")
        if text:
            bench.type_text(text)

    def checked(self, control_id, parent=None):
        code, out = bench.wintool("checked", self.ctl(control_id, parent).hwnd, check=False)
        return out.strip() == "1"

    def set_check(self, control_id, on, parent=None):
        if self.checked(control_id, parent) != on:
            self.click(control_id, parent)
        wait_for(lambda: self.checked(control_id, parent) == on, f"check box {control_id}", 10)

    def owned(self):
        _, out = bench.wintool("owned", self.dialog.hwnd)
        result = []
        for line in out.splitlines():
            head, _, title = line.partition("\t")
            f = head.split()
            result.append((bench.Window(f[0], int(f[1]), *map(int, f[2:6]), f[6] == "1"), title))
        return result

    def wait_popup(self, title, timeout=60):
        return wait_for(lambda: next((w for w, t in self.owned() if t == title), None),
                        f"a window titled {title!r}", timeout)

    def message(self, timeout=60):
        """Waits for a message box over the dialog; returns (window, its text)."""
        box = self.wait_popup("Treevox", timeout)
        texts = [c.text for c in bench.children(box.hwnd) if c.cls == "Static" and c.text]
        return box, " ".join(texts)

    def answer(self, box, button=IDOK):
        c = bench.control(box.hwnd, button)
        bench.click((c.left + c.right) // 2, (c.top + c.bottom) // 2)
        wait_for(lambda: not any(w.hwnd == box.hwnd for w, _ in self.owned()), "the box to close", 20)

    def expect_message(self, expected, timeout=60):
        box, text = self.message(timeout)
        check(text == expected.replace("\n", " "), f"message {text!r}, expected {expected!r}")
        self.answer(box)

    def save_dialog(self, path):
        """Answers the save-file dialog that has just been asked for with path."""
        wait_for(lambda: next((w for w, t in self.owned() if t != "Treevox"), None),
                 "the save dialog", 30)
        time.sleep(0.5)
        bench.type_text(winpath(path))
        bench.key("Return")

    def view(self):
        """The view's text as the program writes it with its "保存" button: the exact bytes
        the view holds, lines ended by CR LF."""
        folder = tempfile.mkdtemp(prefix="tvx-view-")
        path = os.path.join(folder, "view.txt")
        try:
            self.click(SAVE)
            self.save_dialog(path)
            wait_for(lambda: os.path.exists(path) and not self.owned(), "the saved view", 30)
            time.sleep(0.3)
            with open(path, "rb") as f:
                return f.read()
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def status(self):
        return self.ctl(STATUS).text

    def close(self):
        # Boxes left open by a failed step go first, so that the dialog takes the close.
        for window, _ in self.owned():
            bench.close(window.hwnd)
        time.sleep(0.3)
        bench.close(self.dialog.hwnd)
        code = bench.wait_exit(self.proc, 30)
        check(code == 0, f"exit code {code}")
        shutil.rmtree(self.folder, ignore_errors=True)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            subprocess.run([bench.WINE_RUN, "cmd", "/c", "taskkill", "/f", "/pid",
                            str(self.dialog.pid)], capture_output=True, timeout=60)


# --- fixtures ------------------------------------------------------------------------------

GBK_NAME = "报告.txt".encode("gbk")


def make_site(root):
    """A small asymmetric tree: pub/ with a file, a GBK-named file and two sub-folders, one of
    them empty."""
    pub = os.path.join(root, b"pub" if isinstance(root, bytes) else "pub")
    os.makedirs(os.path.join(root, "pub", "docs", "old"))
    os.makedirs(os.path.join(root, "pub", "empty"))
    files = {"pub/readme.txt": 17, "pub/docs/manual.pdf": 123456, "pub/docs/old/v1.zip": 2048,
             "top.bin": 5}
    for rel, size in files.items():
        with open(os.path.join(root, rel), "wb") as f:
            f.write(b"x" * size)
    with open(os.path.join(root.encode(), b"pub", GBK_NAME), "wb") as f:
        f.write(b"y" * 300)
    return pub


def entries_of(folder, folder_sizes=True):
    """The oracle's entry list of everything below folder, parents first."""
    lines = []
    base = folder.encode()
    for dirpath, dirnames, filenames in os.walk(base):
        rel = os.path.relpath(dirpath, base)
        prefix = b"" if rel == b"." else rel + b"/"
        for d in sorted(dirnames):
            size = os.stat(os.path.join(dirpath, d)).st_size if folder_sizes else 0
            lines.append(b"D\t%d\t" % size + prefix + d)
        for name in sorted(filenames):
            lines.append(b"F\t%d\t" % os.stat(os.path.join(dirpath, name)).st_size + prefix + name)
    return b"\n".join(lines) + b"\n"


def oracle_report(entries, root_name, *flags):
    work = tempfile.mkdtemp(prefix="tvx-oracle-")
    try:
        source = os.path.join(work, "entries.txt")
        target = os.path.join(work, "report.txt")
        with open(source, "wb") as f:
            f.write(entries)
        done = subprocess.run([bench.WINE_RUN, ORACLE, winpath(source), winpath(target),
                               root_name, *flags], capture_output=True, timeout=60)
        check(done.returncode == 0, f"report_oracle failed: {done.stderr!r}")
        with open(target, "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def same_text(view, expected, what):
    if view == expected:
        return
    # Show where they part.
    at = next((i for i, (a, b) in enumerate(zip(view, expected)) if a != b), min(len(view), len(expected)))
    raise Failure(f"{what}: view differs at {at}: {view[max(0, at - 40):at + 40]!r} "
                  f"expected {expected[max(0, at - 40):at + 40]!r} (lengths {len(view)}, {len(expected)})")


def served_site():
    """A fixture folder readable by vsftpd's unprivileged user, and its pub folder."""
    root = tempfile.mkdtemp(prefix="tvx-site-")
    os.chmod(root, 0o755)
    return root, make_site(root)


def connect_to(app, port, path="pub", user=None, password=None):
    app.set_text(HOST, "127.0.0.1")
    app.set_text(PORT, str(port))
    app.set_text(REMOTE_PATH, path)
    if user is not None:
        app.set_text(USER, user)
    if password is not None:
        app.set_text(PASSWORD, password)


def remote_runs():
    root, pub = served_site()
    server = Vsftpd(root)
    app = App()
    try:
        connect_to(app, server.port)
        base = f"ftp://127.0.0.1:{server.port}/pub"
        entries = entries_of(pub)
        expected = oracle_report(entries, base)
        for passive, recursive in ((True, True), (False, True), (True, False), (False, False)):
            app.set_check(PASV, passive)
            app.set_check(LIST_R, recursive)
            app.click(CONNECT)
            box, text = app.message()
            what = f"{'passive' if passive else 'active'} {'recursive' if recursive else 'by folder'}"
            print(what, "closing message:", text)
            check(text.startswith("226"), f"{what}: closing message {text!r}")
            check(app.ctl(REMOTE_PATH).text == "/pub", "the remote path was not rooted")
            check(app.ctl(CONNECT).text == "连接", "the run button still reads 停止")
            check(app.status() == "Output finished", f"status {app.status()!r}")
            app.answer(box)
            same_text(app.view(), expected, what)

        # The other reports of the same tree, with other options.
        app.set_check(CHINESE, False)
        app.set_check(TREE_FILES, False)
        app.click(TREE)
        wait_for(lambda: app.status() == "Output finished" and app.view(), "the tree report", 30)
        same_text(app.view(), oracle_report(entries, base, "--ascii", "--no-files"), "ASCII tree")
        app.click(LIST)
        wait_for(lambda: app.view() and app.ctl(LIST).enabled, "the list report", 30)
        time.sleep(0.5)
        same_text(app.view(), oracle_report(entries, base, "--list"), "list")
        app.set_check(CREDENTIALS, True)
        app.click(URL)
        time.sleep(1)
        credentials = f"ftp://anonymous:treevox@example.com@127.0.0.1:{server.port}/pub"
        wait_for(lambda: app.view().startswith(credentials.encode()), "the URL report with credentials", 30)
        same_text(app.view(), oracle_report(entries, credentials, "--urls"), "URLs with credentials")
        app.set_check(CREDENTIALS, False)
        app.set_check(LIST_FILES, False)
        app.click(URL)
        wait_for(lambda: app.view().startswith(base.encode()), "the URL report", 30)
        same_text(app.view(), oracle_report(entries, base, "--urls", "--no-files"), "folder URLs")
        app.set_check(CREDENTIALS, True)
        app.click(TREE)
        time.sleep(1)
        wait_for(lambda: app.view().startswith(base.encode()), "the plain root name after the URLs", 30)
        same_text(app.view(), oracle_report(entries, base, "--ascii", "--no-files"), "tree after URLs")

        # The HTML page goes to a file chosen in the save dialog.
        page_dir = tempfile.mkdtemp(prefix="tvx-page-")
        page = os.path.join(page_dir, "site.htm")
        app.click(HTML)
        app.save_dialog(page)
        wait_for(lambda: os.path.exists(page) and app.ctl(HTML).enabled, "the HTML page", 30)
        time.sleep(0.5)
        with open(page, "rb") as f:
            html = f.read()
        check(html == oracle_report(entries, credentials, "--html"), f"HTML page {html[:200]!r}")
    finally:
        try:
            app.close()
        finally:
            app.kill()
            server.stop()
            shutil.rmtree(root, ignore_errors=True)


CASES = {"remote_runs": remote_runs}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        print(__doc__)
        sys.exit(2)
    try:
        CASES[sys.argv[1]]()
    except Failure as failure:
        print("FAIL:", failure)
        sys.exit(1)
    print("ok")
