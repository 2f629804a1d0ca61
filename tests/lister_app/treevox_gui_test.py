"""GUI tests of Treevox.exe in the Wine desktop, driven with real keys and mouse against
real FTP servers on loopback.   usage: treevox_gui_test.py CASE

Each case runs its own copy of the program in a fresh folder, so that the INI file and the
help page beside it are the case's own. Expected reports come from report_oracle.exe, which
builds the tree from the test's own fixture and runs the report writers on it.
"""
import configparser
import os
import shutil
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wine"))
import bench  # noqa: E402
import glyphs  # noqa: E402
from ftp_peer import Pyftp, Vsftpd  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "treevox"))
from hostile_server import Started as Hostile  # noqa: E402
from tls_test import fingerprint, make_certificates, tls_settings  # noqa: E402
from PIL import Image  # noqa: E402

BIN = os.path.join(bench.BINARY_DIR, "bin")
ORACLE = bench.tool("tests", "lister_app", "report_oracle.exe")

# Control identifiers of the program's dialogs, as its resource.h names them (IDC_...).
IDS = bench.resource_ids("lister/app/resource.h")
CONNECT, HOST, PORT, USER, PASSWORD, PASV, REMOTE_PATH, LIST_R, FIREWALL, SAVE_SITE, LOAD_SITE, \
    TREE_FILES, CHINESE, TREE, LIST_FILES, HTML, LIST, URL, CREDENTIALS, ABOUT, SAVE, HELP, \
    SCHEDULE, LOCAL, STATUS, VIEW, SITE_NAME, SITE_LIST, SITE_DELETE, FW_HOST, FW_PORT, FW_USER, \
    FW_PASSWORD, FW_TYPE, ABOUT_MAIL, PICKER_EDIT, SECURITY = (IDS["IDC_" + name] for name in (
        "CONNECT", "HOST", "PORT", "USER", "PASSWORD", "PASV", "REMOTE_PATH", "LIST_R", "FIREWALL",
        "SAVE_SITE", "LOAD_SITE", "TREE_FILES", "CHINESE", "TREE", "LIST_FILES", "HTML", "LIST",
        "URL", "CREDENTIALS", "ABOUT", "SAVE", "HELP_BUTTON", "SCHEDULE", "LOCAL", "STATUS", "VIEW",
        "SITE_NAME", "SITE_LIST", "SITE_DELETE", "FW_HOST", "FW_PORT", "FW_USER", "FW_PASSWORD",
        "FW_TYPE_FIRST", "ABOUT_MAIL", "PICKER_EDIT", "SECURITY"))
IDOK, IDCANCEL, IDYES = 1, 2, 6  # the system's button identifiers


check, fail = bench.check, bench.fail


def winpath(path):
    return "Z:" + path.replace("/", "\\")


class App:
    """One copy of Treevox.exe in a folder of its own, and its main dialog."""

    def __init__(self, with_help=True):
        self.folder = tempfile.mkdtemp(prefix="tvx-app-")
        shutil.copy(os.path.join(BIN, "Treevox.exe"), self.folder)
        if with_help:
            shutil.copy(os.path.join(BIN, "Treevox.htm"), self.folder)
        self.ini = os.path.join(self.folder, "Treevox.ini")
        self.proc, self.dialog = bench.start_shown(
            os.path.join(self.folder, "Treevox.exe"), found=lambda: self._own_window("Treevox"),
            what="the main dialog")
        bench.activate(self.dialog)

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
        # A click waits in the queue while the dialog still handles the one before (the 32-bit
        # program under qemu lays a report out for seconds): the box is read once it is idle.
        if self.checked(control_id, parent) != on:
            self.click(control_id, parent)
        bench.wait_until(lambda: self.idle() and self.checked(control_id, parent) == on,
                         f"check box {control_id}", 60)

    def idle(self):
        """True once the dialog's thread answers a message sent to it: the handler it was in
        (a report, a save) has returned."""
        return bench.wintool("text", self.dialog.hwnd, check=False)[0] == 0

    def view_pixels(self):
        """The view as the display shows it."""
        v = self.ctl(VIEW)
        with Image.open(bench.screenshot("treevox_view.png")) as shot:
            return shot.convert("RGB").crop((v.left, v.top, v.right, v.bottom)).tobytes()

    def report(self, button, timeout=30):
        """Clicks a report button; returns once the view shows another report, the status says
        it is written out and the dialog is idle again."""
        before = self.view_pixels()
        self.click(button)
        bench.wait_until(lambda: self.view_pixels() != before and self.status() == "Output finished"
                         and self.idle(), f"the report of button {button} in the view", timeout)

    def owned(self, owner=None):
        _, out = bench.wintool("owned", owner or self.dialog.hwnd)
        result = []
        for line in out.splitlines():
            head, _, title = line.partition("\t")
            f = head.split()
            result.append((bench.Window(f[0], int(f[1]), *map(int, f[2:6]), f[6] == "1"), title))
        return result

    def wait_popup(self, title, timeout=60, owner=None):
        return bench.wait_until(lambda: next((w for w, t in self.owned(owner) if t == title), None),
                        f"a window titled {title!r}", timeout)

    def message(self, timeout=60, owner=None):
        """Waits for a message box over the dialog (or owner); returns (window, its text)."""
        box = self.wait_popup("Treevox", timeout, owner)
        texts = [c.text for c in bench.children(box.hwnd) if c.cls == "Static" and c.text]
        return box, " ".join(texts)

    def answer(self, box, button=IDOK):
        c = bench.control(box.hwnd, button)
        bench.click((c.left + c.right) // 2, (c.top + c.bottom) // 2)
        bench.wait_until(lambda: bench.wintool("text", box.hwnd, check=False)[0] != 0, "the box to close", 20)

    def expect_message(self, expected, timeout=60, owner=None, button=IDOK):
        box, text = self.message(timeout, owner)
        check(text == expected.replace("\n", " "), f"message {text!r}, expected {expected!r}")
        self.answer(box, button)

    def listed_lines(self, what="run"):
        """After a run that should end listed: answers its "226" closing message and returns
        the view's lines."""
        box, text = self.message()
        check(text.startswith("226"), f"{what}: closing message {text!r}")
        self.answer(box)
        view = self.view()
        print(view)
        return view.split(b"\r\n")

    def save_dialog(self, path):
        """Answers the save-file dialog that has just been asked for with path."""
        dialog = bench.wait_until(lambda: next((w for w, t in self.owned() if t != "Treevox"), None),
                          "the save dialog", 30)
        bench.type_into(dialog, winpath(path))
        bench.key("Return")

    def view(self):
        """The view's text as the program writes it with its "保存" button: the exact bytes
        the view holds, lines ended by CR LF."""
        folder = tempfile.mkdtemp(prefix="tvx-view-")
        path = os.path.join(folder, "view.txt")
        try:
            self.click(SAVE)
            self.save_dialog(path)
            bench.wait_until(lambda: os.path.exists(path) and not self.owned() and self.idle(),
                             "the saved view", 30)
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
        bench.wait_until(lambda: not self.owned(), "the boxes over the dialog to close", 20)
        bench.close(self.dialog.hwnd)
        code = bench.wait_exit(self.proc, 30)
        check(code == 0, f"exit code {code}")
        shutil.rmtree(self.folder, ignore_errors=True)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            subprocess.run([bench.WINE_RUN, "cmd", "/c", "taskkill", "/f", "/pid",
                            str(self.dialog.pid)], capture_output=True, timeout=60)

    def end(self, servers=(), folders=()):
        """Closes the program (killing it when the close fails), then stops the servers and
        removes the folders of the case."""
        try:
            self.close()
        finally:
            self.kill()
            for server in servers:
                server.stop()
            for folder in folders:
                shutil.rmtree(folder, ignore_errors=True)


# --- fixtures ------------------------------------------------------------------------------

def make_site(root, disk_encoding="gbk"):
    """A small asymmetric tree: pub/ with a file, a Chinese-named file and two sub-folders, one
    of them empty. FTP servers send the name's bytes as they are on disk (GBK, as a Chinese
    server holds them); Wine reads Unix names as UTF-8, so local folders hold it in UTF-8."""
    pub = os.path.join(root, "pub")
    os.makedirs(os.path.join(root, "pub", "docs", "old"))
    os.makedirs(os.path.join(root, "pub", "empty"))
    files = {"pub/readme.txt": 17, "pub/docs/manual.pdf": 123456, "pub/docs/old/v1.zip": 2048,
             "top.bin": 5}
    for rel, size in files.items():
        with open(os.path.join(root, rel), "wb") as f:
            f.write(b"x" * size)
    with open(os.path.join(root.encode(), b"pub", "报告.txt".encode(disk_encoding)), "wb") as f:
        f.write(b"y" * 300)
    return pub


def entries_of(folder, folder_sizes=True, disk_encoding="gbk"):
    """The oracle's entry list of everything below folder, parents first, names in GBK."""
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
    if disk_encoding != "gbk":
        lines = [line.decode(disk_encoding).encode("gbk") for line in lines]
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
    fail(f"{what}: view differs at {at}: {view[max(0, at - 40):at + 40]!r} "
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
        app.report(TREE)
        same_text(app.view(), oracle_report(entries, base, "--ascii", "--no-files"), "ASCII tree")
        app.report(LIST)
        same_text(app.view(), oracle_report(entries, base, "--list"), "list")
        app.set_check(CREDENTIALS, True)
        app.report(URL)
        credentials = f"ftp://anonymous:treevox%40example.com@127.0.0.1:{server.port}/pub"
        same_text(app.view(), oracle_report(entries, credentials, "--urls"), "URLs with credentials")
        app.set_check(CREDENTIALS, False)
        app.set_check(LIST_FILES, False)
        app.report(URL)
        same_text(app.view(), oracle_report(entries, base, "--urls", "--no-files"), "folder URLs")
        app.set_check(CREDENTIALS, True)
        app.report(TREE)
        same_text(app.view(), oracle_report(entries, base, "--ascii", "--no-files"), "tree after URLs")

        # The HTML page goes to a file chosen in the save dialog.
        page_dir = tempfile.mkdtemp(prefix="tvx-page-")
        page = os.path.join(page_dir, "site.htm")
        app.click(HTML)
        app.save_dialog(page)
        bench.wait_until(lambda: os.path.exists(page) and not app.owned() and app.idle()
                         and app.ctl(HTML).enabled, "the HTML page", 30)
        with open(page, "rb") as f:
            html = f.read()
        check(html == oracle_report(entries, credentials, "--html"), f"HTML page {html[:200]!r}")
    finally:
        app.end(servers=[server], folders=[root])


def glyph_check(shot, *captions, dpi=96):
    """captions: (control, text) pairs of one window, checked by glyphs.check_captions in the
    dialog font of 9 points at `dpi` dots per inch."""
    ok, details = glyphs.check_captions(
        shot, [((c.left, c.top, c.right, c.bottom), text) for c, text in captions], 9 * dpi // 72)
    print("\n".join(details))
    check(ok, f"the captions of {shot} are not drawn with Chinese glyphs")


def stop_and_failures():
    root, pub = served_site()
    server = Pyftp(root, "stall:docs")
    app = App()
    try:
        app.click(CONNECT)
        app.expect_message("请输入主机地址然后重试。")
        check(app.status() == "Downloading...", f"status {app.status()!r}")

        # The port box takes digits only; emptied, the run asks for an integer and goes on.
        app.set_text(PORT, "abc")
        check(app.ctl(PORT).text == "", f"the port box took {app.ctl(PORT).text!r}")
        app.click(CONNECT)
        app.expect_message("请输入一个整数.")
        app.expect_message("请输入主机地址然后重试。")

        # Stop while a folder's listing hangs: the report of what was listed and the notice.
        connect_to(app, server.port)
        app.set_check(LIST_R, False)
        app.click(CONNECT)
        bench.wait_until(lambda: app.ctl(CONNECT).text == "停止", "the stop button")
        check(not app.ctl(TREE).enabled and not app.ctl(LOCAL).enabled, "buttons stay enabled in a run")
        bench.wait_until(server.stalled.is_set, "the server holding back a folder's listing")
        # Neither the close box nor Escape ends the program while it is busy: the stop clicked
        # after them, handled after them, still finds the run and ends it.
        bench.close(app.dialog.hwnd)
        bench.key("Escape")
        app.click(CONNECT)
        box, text = app.message()
        check(app.proc.poll() is None, "the busy dialog closed")
        check(text == "该操作被用户中止。", f"closing message {text!r}")
        app.answer(box)
        top = [line for line in entries_of(pub).split(b"\n") if line and b"/" not in line]
        partial = oracle_report(b"\n".join(top) + b"\n", f"ftp://127.0.0.1:{server.port}/pub")
        same_text(app.view(), partial, "stopped run")

        # A refused logon: the server's reply, then the failure line in the view.
        connect_to(app, server.port, user="bob", password="wrong")
        app.click(CONNECT)
        box, text = app.message()
        check(text.startswith("530"), f"logon failure message {text!r}")
        app.answer(box)
        check(app.view().endswith("\r\n连接失败。".encode("gbk")), "no failure line in the view")
        # The tree keeps its bare root.
        app.report(TREE)
        same_text(app.view(), oracle_report(b"", f"ftp://127.0.0.1:{server.port}/pub"), "bare root")
    finally:
        app.end(servers=[server], folders=[root])


def missing_folders():
    """A folder the server refuses: the walk goes on, and after the report the view names it."""
    server = Hostile("refuse-a")
    app = App()
    try:
        connect_to(app, server.port, path="")
        app.set_check(LIST_R, False)
        app.click(CONNECT)
        box, text = app.message()
        check(text == "226 Done", f"closing message {text!r}")
        app.answer(box)
        view = app.view()
        named = "\r\n\r\n以下目录未能列出（共 1 个）：\r\n/a/  550 No access to /a/".encode("gbk")
        check(view.endswith(named), f"the view ends {view[-120:]!r}")
        check(b"in-b.txt" in view and b"in-a.txt" not in view, f"the report {view!r}")
        # Another report of the same tree names nothing: the names belong to the run.
        app.report(TREE)
        check("未能列出".encode("gbk") not in app.view(), "the tree report names the folder again")
    finally:
        app.end(servers=[server])


def line_break_in_a_field():
    """A user name holding CR LF (which no typing makes, but another program can put there) is
    refused with a message before anything is sent: the server sees no command."""
    log = os.path.join(tempfile.mkdtemp(prefix="tvx-crlf-"), "commands.log")
    server = Hostile("plain", log)
    app = App()
    try:
        connect_to(app, server.port, path="")
        bench.wintool("sethextext", app.ctl(USER).hwnd, b"me\r\nDELE top.txt".hex())
        app.click(CONNECT)
        app.expect_message("主机、用户、密码、远程路径和防火墙设置中不能含有回车、换行或空字符，请修改后重试。")
        check(not os.path.exists(log) or os.path.getsize(log) == 0,
              f"the server received {open(log, 'rb').read() if os.path.exists(log) else b''!r}")
        check(app.idle() and app.ctl(CONNECT).text == "连接", "the dialog is not back at rest")
    finally:
        app.end(servers=[server], folders=[os.path.dirname(log)])


def reports_before_run():
    app = App(with_help=False)
    try:
        shot = bench.display_at_rest("treevox_main.png")
        glyph_check(shot, (app.ctl(CONNECT), "连接"), (app.ctl(ABOUT), "关于"), (app.ctl(SAVE), "保存"))
        for button in (TREE, LIST, URL, HTML):
            app.click(button)
            app.expect_message("请按主界面上的“连接”按钮连接主机。")
        app.click(SCHEDULE)
        app.expect_message("对不起，此功能仍然处于开发阶段。")
        app.click(HELP)
        app.expect_message("对不起，未找到帮助文件。请从官方网站下载完整安装文件。")
        # Copy from the view's pop-up menu with nothing selected.
        view = app.ctl(VIEW)
        bench.click((view.left + view.right) // 2, (view.top + view.bottom) // 2, button=3)
        bench.wait_top(cls="#32768")
        bench.key("Down", "Return")
        app.expect_message("请先选择要复制到剪贴板的内容。")
        # Maximised (a double click on the caption), the view grows with the window and keeps
        # its top-left corner; restored, it gets its size back.
        before_window, before_view = bench.find_window("Treevox"), app.ctl(VIEW)
        bench.xdotool("mousemove", "--sync", str(before_window.left + 60), str(before_window.top + 10))
        bench.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        grown = bench.wait_until(lambda: (lambda w: w if w.right - w.left > before_window.right - before_window.left
                                  else None)(bench.find_window("Treevox")), "the maximised window", 20)
        dw = (grown.right - grown.left) - (before_window.right - before_window.left)
        dh = (grown.bottom - grown.top) - (before_window.bottom - before_window.top)
        size = (before_view.right - before_view.left + dw, before_view.bottom - before_view.top + dh)
        view = bench.wait_until(lambda: (lambda v: v if (v.right - v.left, v.bottom - v.top) == size
                                         else None)(app.ctl(VIEW)), f"the view grown to {size}", 20)
        moved = (view.left - grown.left, view.top - grown.top)
        check(moved == (before_view.left - before_window.left, before_view.top - before_window.top),
              f"the view moved inside the window: {moved}")
        bench.xdotool("mousemove", "--sync", str(grown.left + 60), str(grown.top + 10))
        bench.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        bench.wait_until(lambda: app.ctl(VIEW).right - app.ctl(VIEW).left == before_view.right - before_view.left,
                 "the view's size after restoring", 20)
        # Escape ends the program when it is idle.
        bench.activate(bench.find_window("Treevox"))
        bench.key("Escape")
        check(bench.wait_exit(app.proc, 30) == 0, "Escape did not end the program")
    finally:
        app.kill()


def read_ini(app):
    parser = configparser.ConfigParser(interpolation=None)
    with open(app.ini, encoding="gbk") as f:
        parser.read_file(f)
    return parser


def pick_site(app, dialog, name):
    items = bench.wintool("items", bench.control(dialog.hwnd, SITE_LIST).hwnd)[1].splitlines()
    for line in items:
        rect, _, text = line.partition("\t")
        if text == name:
            l, t, r, b = map(int, rect.split())
            bench.click((l + r) // 2, (t + b) // 2)
            bench.wait_until(lambda: bench.control(dialog.hwnd, SITE_NAME).text == name, "the picked name", 10)
            return
    fail(f"site {name!r} not in the list {items!r}")


def sites():
    app = App()
    try:
        connect_to(app, 2121, path="/pub", user="bob", password="pw")
        app.set_check(PASV, False)
        app.click(SAVE_SITE)
        manager = app.wait_popup("站点管理")
        shot = bench.display_at_rest("treevox_sites.png")
        glyph_check(shot, (bench.control(manager.hwnd, IDOK), "确定"),
                    (bench.control(manager.hwnd, IDCANCEL), "取消"),
                    (bench.control(manager.hwnd, SITE_DELETE), "删除"))
        app.click(IDOK, manager.hwnd)
        app.expect_message("对不起，主机名不能为空。", owner=manager.hwnd)
        app.set_text(SITE_NAME, "home", manager.hwnd)
        app.click(IDOK, manager.hwnd)
        bench.wait_until(lambda: not app.owned() and app.idle() and os.path.exists(app.ini),
                         "the site saved into the INI file", 20)
        home = read_ini(app)["home"]
        expected = {"FtpHost": "127.0.0.1", "FtpUser": "bob", "FtpPassword": "pw",
                    "FtpRemotePath": "/pub", "FtpPort": "2121", "FtpPasv": "0", "ListR": "1",
                    "FWhost": "", "FWUsername": "", "FWPassword": "", "FWPort": "0",
                    "FWLogontype": "0"}
        check(dict(home) == {k.lower(): v for k, v in expected.items()}, f"saved site {dict(home)}")

        # Hand-written sites: one with a 300-byte host, one with odd values.
        with open(app.ini, "ab") as f:
            f.write(b"[long]\r\nFtpHost=" + b"h" * 300 + b"\r\nFtpPort=abc\r\n")

        def load(name, pick=True):
            app.click(LOAD_SITE)
            manager = app.wait_popup("站点管理")
            if pick:
                pick_site(app, manager, name)
            else:
                app.set_text(SITE_NAME, name, manager.hwnd)
            app.click(IDOK, manager.hwnd)
            bench.wait_until(lambda: not app.owned() and app.idle(), "the site manager to close", 20)

        app.set_text(HOST, "elsewhere")
        app.set_check(PASV, True)
        load("home")
        values = (app.ctl(HOST).text, app.ctl(USER).text, app.ctl(PORT).text, app.checked(PASV))
        check(values == ("127.0.0.1", "bob", "2121", False), f"loaded home: {values}")
        load("long")
        values = (app.ctl(HOST).text, app.ctl(PORT).text)
        check(values == ("h" * 259, "0"), f"loaded long: {values}")
        load("nosuch", pick=False)
        values = (app.ctl(HOST).text, app.ctl(USER).text, app.ctl(PASSWORD).text, app.ctl(PORT).text,
                  app.checked(PASV), app.checked(LIST_R))
        check(values == ("", "", "", "21", True, True), f"loaded a missing site: {values}")

        # Deleting: no selection, then Yes, then Cancel: the deletion stands.
        app.click(LOAD_SITE)
        manager = app.wait_popup("站点管理")
        app.click(SITE_DELETE, manager.hwnd)
        app.expect_message("请先从列表中选择要删除的站点。", owner=manager.hwnd)
        pick_site(app, manager, "home")
        app.click(SITE_DELETE, manager.hwnd)
        app.expect_message("确定要从列表中删除该站点吗？", owner=manager.hwnd, button=IDYES)
        app.click(IDCANCEL, manager.hwnd)
        bench.wait_until(lambda: not app.owned(), "the site manager to close", 20)
        check(app.ctl(HOST).text == "", "Cancel loaded a site")
        check(not read_ini(app).has_section("home"), "the deleted site is still in the file")
        check(read_ini(app).has_section("long"), "another site went with it")
    finally:
        app.end()


def firewall_about():
    app = App()
    try:
        with open(app.ini, "wb") as f:
            f.write(b"[fw]\r\nFtpHost=h\r\nFWhost=fw.example\r\nFWPort=1080\r\nFWUsername=fu\r\n"
                    b"FWPassword=fp\r\nFWLogontype=3\r\n")
        app.click(LOAD_SITE)
        manager = app.wait_popup("站点管理")
        pick_site(app, manager, "fw")
        app.click(IDOK, manager.hwnd)
        bench.wait_until(lambda: not app.owned(), "the site manager to close", 20)

        def open_firewall():
            app.click(FIREWALL)
            return app.wait_popup("防火墙")

        def firewall_values(dialog):
            types = [t for t in range(9) if app.checked(FW_TYPE + t, dialog.hwnd)]
            return tuple(bench.control(dialog.hwnd, i).text
                         for i in (FW_HOST, FW_PORT, FW_USER, FW_PASSWORD)) + (types,)

        dialog = open_firewall()
        shot = bench.display_at_rest("treevox_firewall.png")
        glyph_check(shot, (bench.control(dialog.hwnd, IDOK), "确定"),
                    (bench.control(dialog.hwnd, IDCANCEL), "取消"))
        loaded = ("fw.example", "1080", "fu", "fp", [3])
        check(firewall_values(dialog) == loaded, f"firewall dialog {firewall_values(dialog)}")
        check(bench.control(dialog.hwnd, FW_TYPE + 3).text == "Proxy OPEN", "type 3 is not Proxy OPEN")
        for control_id, text in ((FW_HOST, "other"), (FW_PORT, "99"), (FW_USER, "u2"), (FW_PASSWORD, "p2")):
            app.set_text(control_id, text, dialog.hwnd)
        app.click(FW_TYPE + 6, dialog.hwnd)
        app.click(IDCANCEL, dialog.hwnd)
        bench.wait_until(lambda: not app.owned(), "the firewall dialog to close", 20)
        dialog = open_firewall()
        check(firewall_values(dialog) == loaded, f"Cancel changed the values: {firewall_values(dialog)}")
        app.set_text(FW_PORT, "", dialog.hwnd)
        app.click(IDOK, dialog.hwnd)
        app.expect_message("请输入一个整数.", owner=dialog.hwnd)
        app.set_text(FW_PORT, "8021", dialog.hwnd)
        app.click(FW_TYPE + 8, dialog.hwnd)
        app.click(IDOK, dialog.hwnd)
        bench.wait_until(lambda: not app.owned(), "the firewall dialog to close", 20)
        dialog = open_firewall()
        check(firewall_values(dialog) == ("fw.example", "8021", "fu", "fp", [8]),
              f"OK kept {firewall_values(dialog)}")
        app.click(IDCANCEL, dialog.hwnd)
        bench.wait_until(lambda: not app.owned(), "the firewall dialog to close", 20)

        app.click(ABOUT)
        about = app.wait_popup("关于")
        shot = bench.display_at_rest("treevox_about.png")
        glyph_check(shot, (bench.control(about.hwnd, IDOK), "确定"))
        texts = [c.text for c in bench.children(about.hwnd)]
        check("Treevox for Windows Version 1.14" in texts, f"About texts {texts}")
        mail = bench.control(about.hwnd, ABOUT_MAIL)
        check(mail.text.startswith("support@"), f"mail link {mail.text!r}")
        web_link(app, about)
        app.click(IDOK, about.hwnd)
        bench.wait_until(lambda: not app.owned(), "the About box to close", 20)
    finally:
        app.end()


LINK_COLOUR, VISITED_COLOUR = (0, 0, 238), (85, 26, 139)


def link_colours(box):
    with Image.open(bench.screenshot("treevox_link.png")) as shot:
        colours = {c: n for n, c in shot.convert("RGB").crop(box).getcolors(1 << 16)}
    return colours.get(LINK_COLOUR, 0), colours.get(VISITED_COLOUR, 0)


def web_link(app, about):
    """The About box's web link opens its address with the shell (Wine's browser launcher runs
    a recording script) on a click, not on a release over it after a press elsewhere; once
    opened it is drawn in the visited colour."""
    log = os.path.join(app.folder, "browser.log")
    script = os.path.join(app.folder, "browser.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\necho \"$1\" >> '{log}'\n")
    os.chmod(script, 0o755)
    key = r"HKCU\Software\Wine\WineBrowser"
    reg = [bench.WINE_RUN, "reg"]
    old = subprocess.run(reg + ["query", key, "/v", "Browsers"], capture_output=True, timeout=60)
    subprocess.run(reg + ["add", key, "/v", "Browsers", "/t", "REG_SZ", "/d", script, "/f"],
                   check=True, capture_output=True, timeout=60)
    try:
        web = bench.control(about.hwnd, IDS["IDC_ABOUT_WEB"])
        box = (web.left, web.top, web.right, web.bottom)
        middle = ((web.left + web.right) // 2, (web.top + web.bottom) // 2)
        aside = (about.left + 12, about.bottom - 12)
        # Pressed aside, the button held over the link (drawn in the hover colour), let go there.
        bench.xdotool("mousemove", "--sync", *map(str, aside), "mousedown", "1")
        bench.xdotool("mousemove", "--sync", *map(str, middle))
        bench.wait_until(lambda: link_colours(box) == (0, 0), "the link in the hover colour", 20)
        # Leaving the link redraws it, after the release was handled: still unvisited.
        bench.xdotool("mouseup", "1", "mousemove", "--sync", *map(str, aside))
        link, visited = bench.wait_until(lambda: (lambda c: c if c[0] > 20 else None)(link_colours(box)),
                                         "the link drawn in its colour after the mouse left", 20)
        check(visited == 0 and not os.path.exists(log),
              f"a release after a press elsewhere opened the link ({visited} visited pixels, "
              f"{open(log).read() if os.path.exists(log) else ''!r})")
        bench.click(*middle)
        bench.wait_until(lambda: os.path.exists(log) and open(log).read().count("\n") == 1,
                         "the link's address opened", 60)
        bench.xdotool("mousemove", "--sync", str(aside[0]), str(aside[1]))
        bench.wait_until(lambda: link_colours(box)[1] > 20, "the link in the visited colour", 20)
        with open(log) as f:
            check(f.read().split() == ["http://www.orvanta.example/treevox/"], "another address opened")
    finally:
        if old.returncode == 0:
            value = old.stdout.decode().split("REG_SZ", 1)[1].strip()
            subprocess.run(reg + ["add", key, "/v", "Browsers", "/t", "REG_SZ", "/d", value, "/f"],
                           capture_output=True, timeout=60)
        else:
            subprocess.run(reg + ["delete", key, "/v", "Browsers", "/f"], capture_output=True, timeout=60)


ICON = os.path.join(bench.SOURCE_DIR, "lister", "app", "treevox.ico")
# Large enough for the dialog at 192 dots per inch.
HIGH_DPI_DESKTOP = (1280, 1200)


def check_icons(dpi, dialog, about):
    """The caption shows the icon drawn for the small size and the About box the one drawn
    for the large size of `dpi` (16 and 32 pixels at 96 dpi, in proportion above); captions
    of the About box are drawn whole in the font's glyphs of that size."""
    small, large = 16 * dpi // 96, 32 * dpi // 96
    shot = bench.screenshot(f"treevox_icons_{dpi}.png")
    glyph_check(shot, (bench.control(about.hwnd, IDOK), "确定"), dpi=dpi)
    check(bench.find_icon(shot, ICON, small, (dialog.left, dialog.top, dialog.left + 4 * small, dialog.top + 2 * small)),
          f"{dpi} dpi: the caption does not show the {small}-pixel icon")
    check(bench.find_icon(shot, ICON, large, (about.left, about.top, about.right, about.bottom)),
          f"{dpi} dpi: the About box does not show the {large}-pixel icon")


def small_dialog_layout(app, name, button, title, captions, dpi):
    """Opens the dialog of the main dialog's `button` (its screenshot named after `name`) and
    returns its layout once its `captions` (control identifiers and texts) are seen drawn
    whole in the font's glyphs of `dpi`; closes it again with Cancel."""
    app.click(button)
    dialog = app.wait_popup(title)
    shot = bench.display_at_rest(f"treevox_{name}_{dpi}.png")
    glyph_check(shot, *((bench.control(dialog.hwnd, i), text) for i, text in captions), dpi=dpi)
    places = bench.layout(dialog)
    app.click(IDCANCEL, dialog.hwnd)
    bench.wait_until(lambda: not app.owned(), f"the dialog {title} to close", 20)
    return places


def high_dpi():
    """At 144 and 192 dots per inch the dialog, the firewall dialog, the site manager and the
    About box are laid out as at 96, grown by the ratio: the About box's links too, whose size
    follows their text. The program declares itself DPI aware, so the system draws it at the
    screen's own resolution instead of stretching a 96-dpi picture of it; its icons are drawn
    for the sizes of that resolution. The case runs on a screen large enough for the whole
    dialog at 192 dpi."""
    with open(os.path.join(BIN, "Treevox.exe"), "rb") as f:
        check(b"<dpiAware" in f.read(), "the manifest does not declare DPI awareness")
    layouts = {}
    width, height = HIGH_DPI_DESKTOP
    with bench.larger_desktop(f"{width}x{height}"):
        for dpi in (96, 144, 192):
            with bench.log_pixels(dpi):
                app = App()
                try:
                    check(bench.wintool("dpi")[1].strip() == str(dpi), f"{dpi} dpi is not in force")
                    d = app.dialog
                    check(d.left >= 0 and d.top >= 0 and d.right <= width and d.bottom <= height,
                          f"{dpi} dpi: the dialog at {d} is not wholly on the screen")
                    layouts[dpi, "dialog"] = bench.layout(d)
                    glyph_check(bench.screenshot(f"treevox_dialog_{dpi}.png"), (app.ctl(CONNECT), "连接"),
                                (app.ctl(ABOUT), "关于"), (app.ctl(SAVE), "保存"), dpi=dpi)
                    layouts[dpi, "firewall"] = small_dialog_layout(
                        app, "firewall", FIREWALL, "防火墙", ((IDOK, "确定"), (IDCANCEL, "取消")), dpi)
                    layouts[dpi, "sites"] = small_dialog_layout(
                        app, "sites", LOAD_SITE, "站点管理",
                        ((IDOK, "确定"), (IDCANCEL, "取消"), (SITE_DELETE, "删除")), dpi)
                    app.click(ABOUT)
                    about = app.wait_popup("关于")
                    layouts[dpi, "about"] = bench.layout(about)
                    check_icons(dpi, d, about)
                    app.click(IDOK, about.hwnd)
                    bench.wait_until(lambda: not app.owned(), "the About box to close", 20)
                finally:
                    app.end()
    for dpi in (144, 192):
        for window in ("dialog", "firewall", "sites", "about"):
            bench.check_scaled(f"{dpi} dpi, {window}", layouts[dpi, window], layouts[96, window], dpi / 96)


def choose_folder(app, path):
    picker = app.wait_popup("本地目录")
    bench.activate(picker)
    app.set_text(PICKER_EDIT, path, picker.hwnd)
    app.click(IDOK, picker.hwnd)
    return picker


def local_listing():
    folder = tempfile.mkdtemp(prefix="tvx-local-")
    make_site(folder, disk_encoding="utf-8")
    pub = os.path.join(folder, "pub")
    app = App()
    try:
        app.click(LOCAL)
        picker = choose_folder(app, "C:")
        app.expect_message("The folder:\n\nC:\n\nis invalid. Please reenter.", owner=picker.hwnd)
        choose_folder(app, winpath(pub) + "\\")
        app.expect_message(f"The folder:\n\n{winpath(pub)}\\\n\nis invalid. Please reenter.",
                           owner=picker.hwnd)
        choose_folder(app, winpath(pub))
        app.expect_message("Finished.")
        expected = oracle_report(entries_of(pub, folder_sizes=False, disk_encoding="utf-8"),
                                 "file://" + winpath(pub))
        same_text(app.view(), expected, "local listing")

        # A scan stopped early still reports what it found. The folder is big enough that the
        # scan is still running when the stop button has been seen and pressed, even on a
        # loaded machine (100,000 files were once scanned before the click arrived).
        many = os.path.join(folder, "many")
        total = 300 * 1000
        for d in range(300):
            os.makedirs(os.path.join(many, f"d{d:03d}"))
            for i in range(1000):
                open(os.path.join(many, f"d{d:03d}", f"file{i:04d}.txt"), "wb").close()
        app.click(LOCAL)
        choose_folder(app, winpath(many))
        bench.wait_until(lambda: app.ctl(LOCAL).text == "停止", "the stop button", 20)
        app.click(LOCAL)
        app.expect_message("Finished.", timeout=120)
        view = app.view()
        check(view.startswith(("file://" + winpath(many)).encode()), "no report after the stop")
        listed = view.count(b".txt")
        print("files reported after the stop:", listed)
        check(listed < total, "the scan did not stop")
    finally:
        app.end(folders=[folder])


def big_report():
    root = tempfile.mkdtemp(prefix="tvx-big-")
    server = Pyftp(root, "big:100000")
    app = App()
    target_dir = tempfile.mkdtemp(prefix="tvx-bigout-")
    target = os.path.join(target_dir, "big.txt")
    try:
        connect_to(app, server.port, path="")
        app.click(CONNECT)
        app.expect_message("The file is too big to show in this application.\n"
                           "Please save and view it with a standard editor.", timeout=240)
        app.save_dialog(target)
        box, text = app.message(timeout=120)
        check(text.startswith("226"), f"closing message {text!r}")
        app.answer(box)
        size = os.path.getsize(target)
        print("saved report:", size, "bytes")
        check(size > 10 * 1024 * 1024, f"the saved report has only {size} bytes")
        with open(target, "rb") as f:
            head = f.read(200)
        check(head.startswith(f"ftp://127.0.0.1:{server.port}\t".encode()), f"report starts {head!r}")
        check(app.view() == b"", "the view shows part of a report that was too big")
        # The saved report was opened with the shell's editor: close it.
        editor = bench.find_window("-", "Notepad")
        if editor:
            bench.close(editor.hwnd)
    finally:
        app.end(servers=[server], folders=[root, target_dir])


def control_names_in_view():
    """Names holding ESC, BEL, BS and TAB reach the view as visible escapes: nothing in the
    view moves the text, and every entry keeps its own line."""
    root = tempfile.mkdtemp(prefix="tvx-ctl-")
    names = {b"esc\x1b[31mred.txt": b"esc\\x1B[31mred.txt", b"tab\there.txt": b"tab\\x09here.txt",
             b"bel\x07.txt": b"bel\\x07.txt", b"bs\x08x.txt": b"bs\\x08x.txt",
             b"plain.txt": b"plain.txt"}
    for name in names:
        with open(os.path.join(root.encode(), name), "wb") as f:
            f.write(b"z" * 3)
    server = Pyftp(root)
    app = App()
    try:
        connect_to(app, server.port, path="")
        app.set_check(CHINESE, False)
        app.click(CONNECT)
        lines = app.listed_lines()
        check(lines[-1] == b"" and len(lines) == len(names) + 2, f"view lines {lines!r}")
        for byte in range(0x20):
            if byte not in (0x09, 0x0D, 0x0A):
                check(all(bytes([byte]) not in line for line in lines),
                      f"the view holds the control byte {byte:#04x}")
        for shown in names.values():
            check(b"    " + shown + b"\t3 bytes" in lines, f"no line for {shown!r} in {lines!r}")
    finally:
        app.end(servers=[server], folders=[root])


def tls_trust():
    """Explicit TLS to a server whose certificate no one vouches for: the question shows the
    certificate, trusting it lists the site and the site keeps its fingerprint; a later other
    certificate is shown again and, not trusted, refused before any logon."""
    root, pub = served_site()
    certs_dir = tempfile.mkdtemp(prefix="tvx-certs-")
    certs = make_certificates(certs_dir)
    # Wine's SChannel does not resume the control connection's session on data connections.
    first = Vsftpd(root, *tls_settings(certs["self.pem"], certs["self.key"], "require_ssl_reuse=NO"))
    second = None
    app = App()
    try:
        connect_to(app, first.port)
        app.click(SECURITY)
        bench.key("Down", "Return")
        bench.wait_until(lambda: app.idle() and app.ctl(SECURITY).text == "FTP + TLS (显式)",
                         "explicit TLS chosen", 20)
        app.click(CONNECT)
        box, text = app.message()
        pin = fingerprint(certs["self.pem"])
        check(pin in text and "Treevox Self Signed" in text and "未发送" in text,
              f"the trust question {text!r}")
        app.answer(box, IDYES)
        box, text = app.message()
        check(text.startswith("226"), f"closing message after trusting {text!r}")
        app.answer(box)
        same_text(app.view(), oracle_report(entries_of(pub), f"ftp://127.0.0.1:{first.port}/pub"),
                  "report over TLS")

        app.click(SAVE_SITE)
        manager = app.wait_popup("站点管理")
        app.set_text(SITE_NAME, "tls", manager.hwnd)
        app.click(IDOK, manager.hwnd)
        bench.wait_until(lambda: not app.owned() and app.idle() and os.path.exists(app.ini),
                         "the site saved", 20)
        saved = read_ini(app)["tls"]
        check(saved.get("FtpSecurity") == "1" and saved.get("TlsFingerprint") == pin,
              f"saved site {dict(saved)}")

        # Another certificate on the same host: reported, and refused when not trusted.
        second = Vsftpd(root, *tls_settings(certs["server.pem"], certs["server.key"],
                                            "require_ssl_reuse=NO"))
        app.set_text(PORT, str(second.port))
        app.click(CONNECT)
        box, text = app.message()
        other = fingerprint(certs["server.pem"])
        check(other in text and "不同" in text, f"the question for a changed certificate {text!r}")
        app.answer(box, 7)  # IDNO
        box, text = app.message()
        check(other in text and "未发送" in text, f"the refusal {text!r}")
        app.answer(box)
        check(read_ini(app)["tls"].get("TlsFingerprint") == pin, "the trusted fingerprint changed")
    finally:
        app.end(servers=[s for s in (first, second) if s], folders=[root, certs_dir])


def utf8_names_in_view():
    """A server of UTF-8 names (pyftpdlib offers UTF8 and MLST) listed folder by folder: the
    view shows them in GBK, "?" for a character GBK cannot hold, leading blanks and " -> "
    kept as MLSD gives them."""
    root = tempfile.mkdtemp(prefix="tvx-utf8-")
    files = {"报告/说明.txt": "说明.txt".encode("gbk"), "\U0001F600.txt": b"?.txt",
             "  lead.txt": b"  lead.txt", "a -> b.txt": b"a -> b.txt"}
    for name in files:
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"u" * 3)
    server = Pyftp(root)
    app = App()
    try:
        connect_to(app, server.port, path="")
        app.set_check(CHINESE, False)
        app.set_check(LIST_R, False)
        app.click(CONNECT)
        lines = app.listed_lines()
        check(any(line.startswith(b"+---" + "报告".encode("gbk") + b"\t") for line in lines),
              f"no folder line for the Chinese folder in {lines!r}")
        for shown in files.values():
            check(any(line.endswith(b"   " + shown + b"\t3 bytes") for line in lines),
                  f"no line for {shown!r} in {lines!r}")
        check(all("报告".encode("utf-8") not in line for line in lines), "the view holds UTF-8 bytes")
    finally:
        app.end(servers=[server], folders=[root])


def ipv6_host():
    """"[::1]" in the host field: a server on the IPv6 loopback listed passive (EPSV) and active
    (EPRT), the root named "ftp://[::1]:PORT". Skipped (status 77) without an IPv6 loopback."""
    try:
        with socket.socket(socket.AF_INET6) as probe:
            probe.bind(("::1", 0))
    except OSError as error:
        print(f"SKIP: no IPv6 loopback on this machine ({error})")
        sys.exit(77)
    root = tempfile.mkdtemp(prefix="tvx-ipv6-")
    with open(os.path.join(root, "v6.txt"), "wb") as f:
        f.write(b"6" * 6)
    server = Pyftp(root, address="::1")
    app = App()
    try:
        app.set_text(HOST, "[::1]")
        app.set_text(PORT, str(server.port))
        app.set_text(REMOTE_PATH, "")
        app.set_check(CHINESE, False)
        for passive in (True, False):
            app.set_check(PASV, passive)
            app.click(CONNECT)
            lines = app.listed_lines(f"passive {passive}")
            check(lines[0].startswith(b"ftp://[::1]:%d\t" % server.port), f"root line {lines!r}")
            check(b"    v6.txt\t6 bytes" in lines, f"passive {passive}: view lines {lines!r}")
    finally:
        app.end(servers=[server], folders=[root])


CASES = {f.__name__: f for f in (remote_runs, stop_and_failures, missing_folders,
                                  line_break_in_a_field, reports_before_run, sites,
                                  firewall_about, local_listing, big_report,
                                  control_names_in_view, tls_trust, utf8_names_in_view,
                                  ipv6_host, high_dpi)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
