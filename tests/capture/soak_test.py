"""Scrivel left running: captures in a row by the hot key, each running one default action,
with the program's private bytes (GetProcessMemoryInfo, read by wintool), GDI objects and kernel
handles (counted by resource_probe) taken after a warm-up and at the end; every picture must be
complete and no temporary file may be left. The cases are the short form; bench/soak_bench.py
runs the same rounds hundreds of times.
usage: soak_test.py CASE"""
import getpass
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from scrivel_bench import Scrivel, bench, check, screenshot, wait_overlay_gone, windows_path  # noqa: E402

PROBE = bench.tool("tests", "capture", "clipboard_probe.exe")
# Growth of the private bytes between the warm-up and the end that still counts as flat: far
# below one picture of the 1024 x 768 desktop (3 MB) for each round after the warm-up.
FLAT_BYTES = 16 << 20
# Growth of the GDI objects and of the kernel handles that still counts as flat: room for an
# object made once, late, by a cache of the program or of Wine, and below the rounds after the
# warm-up of either case (10 and 4), so that one object or handle left by each capture fails.
FLAT_OBJECTS = 2


def figures(hwnd):
    """The private bytes, working set, GDI objects and kernel handles of the window's process."""
    memory = tuple(int(v) for v in bench.wintool("memory", hwnd)[1].split())
    return memory + bench.resources(hwnd)


def check_grown(name, after_warm, at_end, objects=True):
    """The private bytes grew no more than their bound, and with `objects` the GDI objects and
    kernel handles neither."""
    check(after_warm[0] > 0, f"{name}: no private bytes read")
    check(at_end[0] - after_warm[0] <= FLAT_BYTES,
          f"{name}: the private bytes grew by {at_end[0] - after_warm[0]} bytes")
    for what, i in (("GDI objects", 2), ("kernel handles", 3)) if objects else ():
        check(after_warm[i] > 0, f"{name}: no {what} counted")
        check(at_end[i] - after_warm[i] <= FLAT_OBJECTS,
              f"{name}: the {what} grew from {after_warm[i]} to {at_end[i]}")


def temporary_folder():
    """The files in the user's temporary folder of the bench's prefix."""
    folder = os.path.join(bench.prefix(), "drive_c", "users", getpass.getuser(), "AppData", "Local", "Temp")
    return set(os.listdir(folder)) if os.path.isdir(folder) else set()


def temporary_files():
    """Scrivel's temporary pictures left in the temporary folder."""
    return [f for f in temporary_folder() if f.lower().startswith("scrivel")]


def png_done(path, what):
    bench.wait_until(lambda: bench.picture_complete(path), f"{what} complete", 60)


class Round:
    """One default action: its options, and one capture by Print Screen waited for until its
    result is complete."""
    options = {}

    def __init__(self, s):
        self.s = s

    def setup(self):
        pass

    def stop(self):
        pass


class SaveSeries(Round):
    options = {"DefaultAction": 5}

    def one(self, n):
        bench.key("Print")
        png_done(self.s.shot(f"screen{n:04d}.png"), f"screen{n:04d}.png")
        wait_overlay_gone()


class Copy(Round):
    options = {"DefaultAction": 2}

    def probe(self, *args):
        return subprocess.run([bench.WINE_RUN, PROBE, *args], capture_output=True, timeout=60).returncode

    def one(self, n):
        check(self.probe("empty") == 0, "the probe could not empty the clipboard")
        bench.key("Print")
        path = self.s.shot(f"copy{n}.bmp")
        bench.wait_until(lambda: self.probe("dib", windows_path(path)) == 0 and bench.picture_complete(path),
                         f"copy {n} on the clipboard", 60)
        os.remove(path)
        wait_overlay_gone()


class SaveAs(Round):
    options = {"DefaultAction": 1}

    def one(self, n):
        from pages_test import open_dialog
        bench.key("Print")
        dialog = open_dialog()
        path = os.path.join(self.s.shots, "as", f"as{n}.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        bench.type_into(dialog, windows_path(path))
        bench.key("Return")
        png_done(path, f"as{n}.png")
        bench.wait_until(lambda: not any(w.hwnd == dialog.hwnd and w.visible for w, _, _ in bench.top_windows()),
                         "the save dialog closed", 20)


class Print(Round):
    options = {"DefaultAction": 3, "MonitorSize": 4, "PrintSize": 1}

    def setup(self):
        from print_test import A4, Printers
        self.queue = A4
        self.printers = Printers([A4])

    def one(self, n):
        bench.key("Print")
        self.printers.wait_page(self.queue, n)
        wait_overlay_gone()

    def stop(self):
        self.printers.stop()


class AdjustOk(Round):
    options = {"DefaultAction": 6}

    def one(self, n):
        from adjust_test import Dialog
        bench.key("Print")
        dialog = Dialog()
        # Laid out and filled once the size label shows the picture's size.
        dialog.wait_text("IDC_SIZE_LABEL", "%d x %d" % screenshot("soak_adjust.png").size)
        bench.activate(dialog.window)
        dialog.click("IDOK")
        dialog.gone()


ROUNDS = {"save series": SaveSeries, "copy": Copy, "save as": SaveAs, "print": Print, "adjust ok": AdjustOk}


def soak(name, count, warm):
    """`count` captures with the round's action; returns the figures after `warm` of them and
    at the end."""
    kind = ROUNDS[name]
    s = Scrivel("soak_" + name.replace(" ", "_"), CaptureMode=2, DefaultColorMode=6, **kind.options)
    r = kind(s)
    r.setup()
    try:
        s.start("-m")
        bench.deactivate()
        for n in range(1, count + 1):
            r.one(n)
            if n == warm:
                after_warm = figures(s.window.hwnd)
        at_end = figures(s.window.hwnd)
        if name == "save series":
            check(sorted(os.listdir(s.shots)) == [f"screen{n:04d}.png" for n in range(1, count + 1)],
                  f"the series holds {sorted(os.listdir(s.shots))[:5]}...")
        check(not temporary_files(), f"temporary files left: {temporary_files()}")
    finally:
        s.stop()
        r.stop()
    return after_warm, at_end


def check_flat(name, count, warm):
    after_warm, at_end = soak(name, count, warm)
    print(f"{name}: private bytes {after_warm[0] / 2**20:.1f} MiB after {warm}, {at_end[0] / 2**20:.1f} MiB "
          f"after {count}; working set {after_warm[1] / 2**20:.1f}, {at_end[1] / 2**20:.1f} MiB; "
          f"GDI objects {after_warm[2]}, {at_end[2]}; kernel handles {after_warm[3]}, {at_end[3]}")
    check_grown(name, after_warm, at_end)


def series_flat():
    """16 captures saved into the series: the private bytes, GDI objects and kernel handles stay
    flat after the first 6, every file is complete, no temporary file is left."""
    check_flat("save series", 16, 6)


def adjust_flat():
    """6 captures opened in Adjust and closed with OK: the private bytes, GDI objects and kernel
    handles stay flat after the first 2."""
    check_flat("adjust ok", 6, 2)


CASES = {f.__name__: f for f in (series_flat, adjust_flat)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
