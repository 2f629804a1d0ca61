"""Scrivel on two monitors, driven by real keys and mouse: a Xephyr display of two screens
joined by Xinerama, Wine without a virtual desktop (bench.start_two_monitors). Each saved
picture is compared with the display's own grab where a monitor shows it; the area that
belongs to no monitor is left unchecked.
usage: monitors_test.py CASE"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scrivel_bench import (  # noqa: E402
    Scrivel, bench, check, overlay, wait_overlay_gone, windows_path)
from PIL import Image, ImageChops  # noqa: E402

# Root-window layouts, (width, height, x, y) per monitor, the primary first.
# An 800 x 600 monitor right of the 1024 x 768 primary, top edges level: the area below it
# (x 1024.., y 600..) belongs to no monitor.
RIGHT = [(1024, 768, 0, 0), (800, 600, 1024, 0)]
# The same monitor left of the primary and 100 rows lower: on the screen it spans
# (-800, 100)..(0, 700), left of 0.
LEFT = [(1024, 768, 800, 0), (800, 600, 0, 100)]

SWATCH = bench.tool("tests", "capture", "colour_swatch.exe")
SWATCH_CLASS = "ScvColourSwatch"
# Monitor row 4, 32 x 24 cm, which every monitor shares: pixels per metre = pixels * 100 / cm.
MONITOR_ROW = 4
ROW_CM = (32, 24)


def resolution_of(size):
    return (size[0] * 100 // ROW_CM[0], size[1] * 100 // ROW_CM[1])


def bmp_resolution(path):
    """biXPelsPerMeter and biYPelsPerMeter of a BMP file."""
    with open(path, "rb") as f:
        head = f.read(54)
    return (int.from_bytes(head[38:42], "little", signed=True), int.from_bytes(head[42:46], "little", signed=True))


class Bench:
    """A two-monitor bench for one case, with the colour swatch placed at `swatch_at` (screen
    coordinates) as something to capture and as the Wine window that takes the keys."""

    def __init__(self, name, layout, swatch_at):
        state = os.path.join(bench.BINARY_DIR, "tests", "capture", "run", f"monitors-{name}")
        self.monitors, self.stop_display = bench.start_two_monitors(state, layout)
        self.helpers = []
        try:
            # Without a virtual desktop Wine's desktop process ends with the last window, and
            # the program that starts it again would keep that caller's pipe open: the swatch,
            # its output in a file, keeps it for the whole case, and is awaited on the X side.
            with open(os.path.join(state, "swatch.out"), "w") as out:
                self.helpers.append(bench.start(SWATCH, stdout=out, stderr=out))
            bench.wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "colour swatch"],
                                                    capture_output=True).returncode == 0, "the colour swatch")
            self.swatch = bench.wait_top(cls=SWATCH_CLASS)
            found = [tuple(map(int, line.split())) for line in bench.wintool("monitors")[1].splitlines()]
            expected = [(*r, int(i == 0)) for i, r in enumerate(self.monitors.rects())]
            if sorted(found) != sorted(expected):
                raise RuntimeError(f"Wine sees the monitors {found}, not {expected}")
            self.move(self.swatch, *swatch_at)
            bench.FOCUS_WINDOW = "colour swatch"
        except BaseException:
            self.stop()
            raise

    def start_helper(self, program, title=None, cls=None):
        proc, window = bench.start_shown(program, found=lambda: bench.top_window(title, cls),
                                         what=f"the window {title or cls!r}")
        self.helpers.append(proc)
        return window

    def move(self, window, x, y):
        """Moves a window's corner to (x, y) and waits until it shows there, painted."""
        bench.wintool("move", window.hwnd, str(x), str(y))
        width, height = window.right - window.left, window.bottom - window.top

        def moved():
            return any(w.hwnd == window.hwnd and (w.left, w.top) == (x, y)
                       for w, _, _ in bench.top_windows())
        bench.wait_until(moved, f"window {window.hwnd} at {x}, {y}")
        box = self.monitors.root_box((x, y, x + width, y + height))
        self.wait_still(box)
        return window._replace(left=x, top=y, right=x + width, bottom=y + height)

    def wait_still(self, root_box):
        """Waits until this part of the display shows the same in two grabs in a row."""
        last = [None]

        def still():
            now = bench_screenshot("still.png").crop(root_box)
            same = last[0] is not None and ImageChops.difference(now, last[0]).getbbox() is None
            last[0] = now
            return same
        bench.wait_until(still, f"the display at {root_box} to settle", 30, 0.3)

    def mask(self, box):
        """A mask over the screen area `box`: white where a monitor shows it."""
        mask = Image.new("L", (box[2] - box[0], box[3] - box[1]), 0)
        for left, top, right, bottom in self.monitors.rects():
            mask.paste(255, (left - box[0], top - box[1], right - box[0], bottom - box[1]))
        return mask

    def same_on_monitors(self, path, box, what):
        """The picture at `path` is the screen area `box` (exclusive right and bottom) of the
        display, wherever a monitor shows that area."""
        display = bench_screenshot(f"{what.replace(' ', '_')}.png").crop(self.monitors.root_box(box))
        saved = Image.open(path).convert("RGB")
        check(saved.size == display.size, f"{what}: size {saved.size}, expected {display.size}")
        differs = ImageChops.difference(saved, display)
        where = ImageChops.multiply(differs, self.mask(box).convert("RGB")).getbbox()
        check(where is None, f"{what}: pixels differ within {where} of the picture")

    def drag(self, x1, y1, x2, y2):
        """A real drag between two screen points, by way of their middle."""
        self.point(x1, y1)
        bench.xdotool("mousedown", "1")
        self.point((x1 + x2) // 2, (y1 + y2) // 2)
        self.point(x2, y2)
        bench.xdotool("mouseup", "1")

    def point(self, x, y):
        """Moves the pointer to a screen point. From a Wine window on the second monitor a
        jump onto the primary can stop short of the target, at the second monitor's width;
        by way of one of the primary's corners it gets there."""
        target = self.monitors.root(x, y)

        def there():
            return bench.pointer() == target
        left, top, right, bottom = self.monitors.rects()[0]
        corners = [(left + 1, bottom - 2), (left + 1, top + 1), (right - 2, bottom - 2), (right - 2, top + 1)]
        bench.xdotool("mousemove", *map(str, target))
        for corner in corners:
            if there():
                return
            bench.xdotool("mousemove", *map(str, self.monitors.root(*corner)))
            bench.xdotool("mousemove", *map(str, target))
        bench.wait_until(there, f"the pointer at {x}, {y}", 10, 0.1)

    def stop(self):
        for proc in self.helpers:
            if proc.poll() is None:
                proc.terminate()
        for proc in self.helpers:
            try:
                bench.wait_exit(proc, 10)
            except Exception:
                pass
        self.stop_display()


def bench_screenshot(name):
    return Image.open(bench.screenshot(name)).convert("RGB")


def rectangle_captures(name, layout, swatch_at, rectangles, park=None):
    """Rectangles dragged with the mouse, each saved into the series as BMP: the pixels of the
    display's grab there, and the resolution of the monitor the rectangle's centre is on.
    With `park`, the pointer goes there before each capture: with the selection open,
    Xephyr's pointer does not always get from the second monitor onto the primary."""
    b = Bench(name, layout, swatch_at)
    s = Scrivel(name, CaptureMode=0, DefaultAction=5, MonitorSize=MONITOR_ROW)
    s.set_options(SavePath=windows_path(s.shot("screen.bmp")))
    try:
        s.start("-m")
        for n, (x1, y1, x2, y2, monitor) in enumerate(rectangles, 1):
            if park:
                b.point(*park)
            bench.key("Print")
            overlay()
            b.drag(x1, y1, x2, y2)
            path = bench.wait_file(s.shot(f"screen{n:04d}.bmp"))
            wait_overlay_gone()
            box = (min(x1, x2), min(y1, y2), max(x1, x2) + 1, max(y1, y2) + 1)
            b.same_on_monitors(path, box, f"rectangle {n}")
            left, top, right, bottom = b.monitors.rects()[monitor]
            expected = resolution_of((right - left, bottom - top))
            check(bmp_resolution(path) == expected,
                  f"rectangle {n}: resolution {bmp_resolution(path)}, expected {expected} of monitor {monitor}")
    finally:
        s.stop()
        b.stop()


def rectangle_second():
    """Rectangles on the second monitor, dragged both ways."""
    rectangle_captures("second", RIGHT, (900, 50), [(1100, 80, 1500, 400, 1), (1700, 500, 1200, 120, 1)],
                       park=(2, 765))


def rectangle_spanning():
    """Rectangles over both monitors, one holding part of the area of no monitor below the
    second (the pointer cannot go there: it is dragged from the primary to the second
    monitor): the resolution follows the monitor under the centre."""
    rectangle_captures("spanning", RIGHT, (600, 100),
                       [(800, 150, 1200, 550, 0), (900, 700, 1400, 300, 1), (500, 120, 1300, 500, 0)],
                       park=(2, 765))


def rectangle_left_of_zero():
    """Rectangles on a second monitor left of and below the primary, at negative
    coordinates, and one from it onto the primary."""
    rectangle_captures("negative", LEFT, (-500, 150),
                       [(-700, 200, -300, 500, 1), (-200, 600, -650, 300, 1), (-300, 250, 300, 650, 0)])


def whole_screen_each():
    """Whole-screen captures with the pointer on each monitor take that monitor, at its
    size and resolution. (X keeps the pointer on the monitors, so the fall-back to the
    primary for a pointer on none is left to the rule's own test.)"""
    for layout, swatch_at, points in [
            (RIGHT, (600, 100), [((500, 400), 0), ((1400, 300), 1), ((1030, 10), 1)]),
            (LEFT, (-500, 150), [((-400, 400), 1), ((100, 100), 0), ((-1, 699), 1)])]:
        name = "whole_right" if layout is RIGHT else "whole_left"
        b = Bench(name, layout, swatch_at)
        s = Scrivel(name, CaptureMode=2, DefaultAction=5, MonitorSize=MONITOR_ROW)
        s.set_options(SavePath=windows_path(s.shot("screen.bmp")))
        try:
            s.start("-m")
            for n, ((x, y), monitor) in enumerate(points, 1):
                b.point(x, y)
                bench.key("Print")
                path = bench.wait_file(s.shot(f"screen{n:04d}.bmp"))
                rect = b.monitors.rects()[monitor]
                what = f"{name} pointer at {x}, {y}"
                b.same_on_monitors(path, rect, what)
                expected = resolution_of((rect[2] - rect[0], rect[3] - rect[1]))
                check(bmp_resolution(path) == expected, f"{what}: resolution {bmp_resolution(path)}, expected {expected}")
        finally:
            s.stop()
            b.stop()


def window_second():
    """Window mode frames and grabs a window on the second monitor."""
    b = Bench("window", RIGHT, (0, 500))
    s = Scrivel("window2", CaptureMode=1, DefaultAction=5)
    try:
        mine = b.start_helper("winemine", title="Wine地雷")
        mine = b.move(mine, 1300, 150)
        s.start("-m")
        before = bench_screenshot("window_before.png")
        bench.key("Print")
        overlay()
        x, y = (mine.left + mine.right) // 2, (mine.top + mine.bottom) // 2
        b.point(x - 3, y - 3)
        b.point(x, y)
        # The frame is inverted round the window once the overlay has seen the mouse there.
        edge = b.monitors.root(mine.left + 2, y)
        bench.wait_until(lambda: bench_screenshot("window_framed.png").getpixel(edge) != before.getpixel(edge),
                         "the window on the second monitor framed")
        bench.xdotool("click", "1")
        path = bench.wait_file(s.shot("screen0001.png"))
        wait_overlay_gone()
        size = (mine.right - mine.left, mine.bottom - mine.top)
        check(Image.open(path).size == size, f"window: {Image.open(path).size}, expected {size}")
        # Below the title bar, whose colours follow the activation the overlay changes.
        title = 24
        below = Image.open(path).convert("RGB").crop((0, title, size[0], size[1]))
        display = bench_screenshot("window_after.png").crop(
            b.monitors.root_box((mine.left, mine.top + title, mine.right, mine.bottom)))
        check(ImageChops.difference(below, display).getbbox() is None, "window: pixels differ")
    finally:
        s.stop()
        b.stop()


CASES = {f.__name__: f for f in (rectangle_second, rectangle_spanning, rectangle_left_of_zero,
                                  whole_screen_each, window_second)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
