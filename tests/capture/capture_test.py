"""Scrivel's capture path end to end on the Wine bench, with real keys and mouse.
usage: capture_test.py CASE"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scrivel_bench import (  # noqa: E402
    OVERLAY_CLASS, WM_COMMAND, settle_focus, WM_HOTKEY, WM_SHOWPAGE, WM_TRAYNOTIFY, Scrivel, bench, check,
    fail, overlay, reg, same_pixels, screenshot, start_helper, stop_helper, wait_file,
    wait_overlay_gone, windows_path)
from PIL import Image  # noqa: E402


def whole_screen_series():
    """Print Screen in whole-screen mode with continuous saving: screen0001.png, ...; the
    pixels are those of the display; numbers go on past 9999 without overwriting."""
    s = Scrivel("series", CaptureMode=2, DefaultAction=5)
    try:
        s.start("-m")
        check(not s.window.visible, "-m showed the main window")
        settle_focus()
        for n in (1, 2):
            bench.key("Print")
            wait_file(s.shot(f"screen{n:04d}.png"))
            wait_overlay_gone()
            same_pixels(s.shot(f"screen{n:04d}.png"), screenshot(f"series_{n}.png"), f"capture {n}")
        # The largest number of any extension counts; past 9999 the number grows a digit.
        for name in ("screen0009.gif", "screen9999.bmp", "screenshot.png"):
            open(s.shot(name), "wb").close()
        bench.key("Print")
        wait_file(s.shot("screen10000.png"))
        bench.key("Print")
        wait_file(s.shot("screen10001.png"))
        check(os.path.getsize(s.shot("screen9999.bmp")) == 0, "screen9999.bmp was overwritten")
    finally:
        s.stop()


def to_mode(image, mode):
    """The display picture as colour mode `mode` defines it (L = B + 5G + 2R)."""
    def pixel(rgb):
        r, g, b = rgb
        level = b + 5 * g + 2 * r
        if mode == 1:
            return (255,) * 3 if level > 1016 else (0,) * 3
        if mode == 2:
            return (255,) * 3 if level <= 1016 else (0,) * 3
        return (level // 8,) * 3
    out = Image.new("RGB", image.size)
    out.putdata([pixel(p) for p in image.getdata()])
    return out


def colour_modes():
    """Each colour mode with a formula of its own: black and white, inverted, grey; the
    display's own mode on a true-colour display is true colour."""
    for mode in (1, 2, 3, 6):
        s = Scrivel(f"mode{mode}", CaptureMode=2, DefaultAction=5, DefaultColorMode=mode)
        try:
            s.start("-m")
            settle_focus()
            bench.key("Print")
            path = wait_file(s.shot("screen0001.png"))
            wait_overlay_gone()
            display = screenshot(f"mode{mode}.png")
            expected = display if mode == 6 else to_mode(display, mode)
            same_pixels(path, expected, f"colour mode {mode}")
            with Image.open(path) as saved:
                print(f"mode {mode}: saved as PNG mode {saved.mode}")
        finally:
            s.stop()


def cursor_painted():
    """With MouseCursor on, a whole-screen capture holds the cursor with its hot spot at the
    pointer, and nothing else differs from the display."""
    s = Scrivel("cursor", CaptureMode=2, DefaultAction=5, MouseCursor=1)
    try:
        s.start("-m")
        bench.xdotool("mousemove", "--sync", "500", "400")
        bench.key("Print")
        path = wait_file(s.shot("screen0001.png"))
        wait_overlay_gone()
        from PIL import ImageChops
        box = ImageChops.difference(Image.open(path).convert("RGB"), screenshot("cursor.png")).getbbox()
        print("cursor drawn within", box)
        check(box is not None, "no cursor in the picture")
        check(498 <= box[0] <= 502 and 398 <= box[1] <= 402 and box[2] <= 548 and box[3] <= 448,
              f"the cursor is not at the pointer: {box}")
    finally:
        s.stop()


CASES = {f.__name__: f for f in (whole_screen_series, colour_modes, cursor_painted)}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        print(__doc__)
        sys.exit(2)
    CASES[sys.argv[1]]()
    print("ok")
