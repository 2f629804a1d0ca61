"""Scrivel on the Wine bench: a program folder of its own per test (Scrivel.exe, Scrivel.dll,
Scrivel.hlp and a Scrivel.ini that forces the settings the test needs), start and stop, files and
pictures."""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wine"))
import bench  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

BIN = os.path.join(bench.BINARY_DIR, "bin")
OVERLAY_CLASS = "ScrivelProCaptureWnd"
WM_COMMAND = 0x111
WM_HOTKEY = 0x312
WM_TRAYNOTIFY = 0x401
WM_SHOWPAGE = 0x402
SETTINGS_KEY = r"HKCU\Software\Orvanta\Scrivel Pro"

# Every test forces these, so that nothing a previous test stored in the registry counts.
BASE_OPTIONS = {
    "HotKeyCapture": 44, "HotKeyScrivel": 300, "TrayIcon": 1, "MouseCursor": 0, "AutoHide": 0,
    "DefaultColorMode": 0, "Timer": 0, "MonitorSize": 0, "AutoStart": 0,
}


fail, check = bench.fail, bench.check


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def reg(*args):
    return subprocess.run([bench.WINE_RUN, "reg", *args], capture_output=True, timeout=60)


class Scrivel:
    """One Scrivel.exe in a folder of its own, with `options` forced through Scrivel.ini."""

    def __init__(self, name, force=2, **options):
        self.folder = os.path.join(bench.BINARY_DIR, "tests", "capture", "run", name)
        shutil.rmtree(self.folder, ignore_errors=True)
        self.shots = os.path.join(self.folder, "shots")
        os.makedirs(self.shots)
        for f in ("Scrivel.exe", "Scrivel.dll", "Scrivel.hlp"):
            shutil.copy(os.path.join(BIN, f), self.folder)
        self.force = force
        self.options = dict(BASE_OPTIONS)
        self.options["SavePath"] = windows_path(self.shot("screen.png"))
        self.set_options(**options)
        self.proc = None
        self.window = None

    def set_options(self, **options):
        """Writes Scrivel.ini forcing these options on top of the ones given before."""
        self.options.update(options)
        lines = ["[模式]", f"ForceDefault={self.force}", "[选项]"]
        lines += [f"{k}={v}" for k, v in self.options.items()]
        with open(os.path.join(self.folder, "Scrivel.ini"), "wb") as out:
            out.write(("\r\n".join(lines) + "\r\n").encode("gbk"))

    def start(self, *args, visible=False):
        self.proc = bench.start(os.path.join(self.folder, "Scrivel.exe"), *args)
        self.window = self.main_window(visible=visible)
        return self.window

    def main_window(self, visible=False, timeout=30):
        """The main window: titled "Scrivel Pro" like the message boxes, told apart from
        them by its tab control (1001)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for w, cls, title in top_windows():
                if cls != "#32770" or title != "Scrivel Pro" or (visible and not w.visible):
                    continue
                if any(c.id == 1001 for c in bench.children(w.hwnd)):
                    return w
            time.sleep(0.3)
        fail("the main window did not appear")

    def post(self, message, wparam=0, lparam=0, hwnd=None):
        bench.wintool("post", hwnd or self.window.hwnd, str(message), str(wparam), str(lparam))

    def stop(self):
        """Ends the program through its exit command and checks it ends cleanly."""
        if self.proc is None:
            return
        if self.proc.poll() is None:
            if self.window is None:
                self.window = self.main_window()
            self.post(WM_COMMAND, 1003)
            code = bench.wait_exit(self.proc, 30)
            check(code == 0, f"Scrivel ended with {code}")
        self.proc = None
        # What a test stored (its hot keys, its folders) must not reach the next program.
        reg("delete", SETTINGS_KEY, "/f")

    def shot(self, name):
        return os.path.join(self.shots, name)

    def files(self):
        return sorted(os.listdir(self.shots))


def overlay(timeout=20):
    return bench.wait_window("-", OVERLAY_CLASS, timeout=timeout)


def wait_overlay_gone(timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not bench.find_window("-", OVERLAY_CLASS):
            return
        time.sleep(0.2)
    fail("the selection overlay stayed open")


def wait_file(path, timeout=30):
    """Waits until the file exists and its size has settled."""
    deadline = time.time() + timeout
    last = -1
    while time.time() < deadline:
        if os.path.exists(path):
            size = os.path.getsize(path)
            if size > 0 and size == last:
                return path
            last = size
        time.sleep(0.3)
    fail(f"{os.path.basename(path)} was not written")


def screenshot(name):
    return Image.open(bench.screenshot(name)).convert("RGB")


def same_pixels(saved_path, expected, what):
    saved = Image.open(saved_path).convert("RGB")
    check(saved.size == expected.size, f"{what}: size {saved.size}, expected {expected.size}")
    box = ImageChops.difference(saved, expected).getbbox()
    check(box is None, f"{what}: pixels differ within {box}")


def top_windows():
    """Every top-level window in z-order as (Window, class, title)."""
    _, out = bench.wintool("windows")
    result = []
    for line in out.splitlines():
        head, _, title = line.partition("\t")
        f = head.split()
        if len(f) < 8:
            continue
        result.append((bench.Window(f[0], int(f[1]), *map(int, f[3:7]), f[7] == "1"), f[2], title))
    return result


def wait_top(title=None, cls=None, visible=True, timeout=30):
    """The first top-level window with this title and/or class (titles may be Chinese)."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for window, window_class, window_title in top_windows():
            if title is not None and window_title != title:
                continue
            if cls is not None and window_class != cls:
                continue
            if visible and not window.visible:
                continue
            return window
        time.sleep(0.3)
    fail(f"no window {title!r} {cls!r} within {timeout} s")


def start_helper(program, title, cls=None, timeout=30):
    """Starts a Wine program (winemine, notepad) as something to capture."""
    proc = bench.start(program)
    window = wait_top(title=title, cls=cls, timeout=timeout)
    time.sleep(1)  # let it finish painting
    return proc, window


def stop_helper(proc, window):
    bench.close(window.hwnd)
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()


def settle_focus():
    """Clicks the empty desktop so that no window is active: a capture then leaves the
    title bars as they were, and the display after it shows what was captured."""
    bench.click(900, 500)
    time.sleep(0.5)
