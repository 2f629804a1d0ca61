"""Scrivel on the Wine bench: a program folder of its own per test (Scrivel.exe, Scrivel.dll,
Scrivel.hlp and a Scrivel.ini that forces the settings the test needs), start and stop, files and
pictures."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wine"))
import bench  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

BIN = os.path.join(bench.BINARY_DIR, "bin")
IDS = bench.resource_ids("capture/base/resource.h")
OVERLAY_CLASS = "ScrivelProCaptureWnd"
WM_COMMAND = 0x111
WM_HOTKEY = 0x312
WM_TRAYNOTIFY = 0x401
WM_SHOWPAGE = 0x402
SETTINGS_KEY = r"HKCU\Software\Orvanta\Scrivel Pro"
# A control that only the given tab of the main window shows.
PAGE_CONTROLS = {0: IDS["IDC_SIZE_LABEL"], 1: IDS["IDC_HOTKEY_CAPTURE"]}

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
        self.proc, self.window = bench.start_shown(
            os.path.join(self.folder, "Scrivel.exe"), *args, found=lambda: self.find_main(visible),
            what="the main window")
        return self.window

    def main_window(self, visible=False, timeout=30):
        return bench.wait_until(lambda: self.find_main(visible), "the main window", timeout, 0.3)

    @staticmethod
    def find_main(visible=False):
        """The main window: titled "Scrivel Pro" like the message boxes, told apart from them
        by its tab control."""
        for w, cls, title in bench.top_windows():
            if cls != "#32770" or title != "Scrivel Pro" or (visible and not w.visible):
                continue
            if any(c.id == IDS["IDC_TABS"] for c in bench.children(w.hwnd)):
                return w
        return None

    def hide(self):
        """The Hide button's command; returns once the window is hidden."""
        self.post(WM_COMMAND, IDS["IDC_HIDE"])
        bench.wait_until(lambda: not self.main_window().visible, "the main window hidden", 20)

    def show_page(self, page):
        """Shows the main window on tab `page` and waits until the page is up: every message the
        program had posted to itself before has been handled by then."""
        self.post(WM_SHOWPAGE, 0, page)
        bench.wait_until(lambda: self.page() == page, f"page {page} of the main window", 20)
        return self.window

    def page(self):
        """The tab the main window shows, or None while it is hidden (a hidden window's
        controls are not visible either)."""
        shown = {c.id for c in bench.children(self.window.hwnd) if c.visible}
        return next((page for page, control in PAGE_CONTROLS.items() if control in shown), None)

    def settle(self, rounds=3):
        """Round trips through the program's queue, each one a tab change it must make, as many
        as the longest chain of messages the input just given can start (a trigger, its
        capture, its end): afterwards nothing that input started is still on its way."""
        for _ in range(rounds):
            self.show_page(1 if self.page() == 0 else 0)

    def post(self, message, wparam=0, lparam=0, hwnd=None):
        bench.wintool("post", hwnd or self.window.hwnd, str(message), str(wparam), str(lparam))

    def stop(self):
        """Ends the program through its exit command and checks it ends cleanly."""
        if self.proc is None:
            return
        if self.proc.poll() is None:
            if self.window is None:
                self.window = self.main_window()
            self.post(WM_COMMAND, IDS["IDC_EXIT"])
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
    bench.wait_gone("-", OVERLAY_CLASS, timeout)


def screenshot(name):
    return Image.open(bench.screenshot(name)).convert("RGB")


def same_pixels(saved_path, expected, what):
    saved = Image.open(saved_path).convert("RGB")
    check(saved.size == expected.size, f"{what}: size {saved.size}, expected {expected.size}")
    box = ImageChops.difference(saved, expected).getbbox()
    check(box is None, f"{what}: pixels differ within {box}")


def start_helper(program, title, cls=None, timeout=30):
    """Starts a Wine program (winemine, notepad) as something to capture; returns once it has
    finished painting."""
    proc, window = bench.start_shown(program, found=lambda: bench.top_window(title, cls),
                                     what=f"the window {title or cls!r}", timeout=timeout)
    bench.display_at_rest("helper.png")
    return proc, window


def stop_helper(proc, window):
    bench.close(window.hwnd)
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()

