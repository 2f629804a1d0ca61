"""Scrivel's copy to the clipboard on the Wine bench: by the default action, by the letter
"c" typed during the selection and by the Actions page's button. A second program of the
tests reads CF_DIB back from the real clipboard, and xclip reads the picture Wine offers to X.
usage: clipboard_test.py CASE"""
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scrivel_bench import (  # noqa: E402
    IDS, Scrivel, bench, check, overlay, same_pixels, screenshot, start_helper, stop_helper,
    wait_overlay_gone, windows_path)
from capture_test import FIXED_COLOURS, bmp_palette, message_box, to_fixed_colours, to_mode  # noqa: E402

PROBE = bench.tool("tests", "capture", "clipboard_probe.exe")
SWATCH = bench.tool("tests", "capture", "colour_swatch.exe")
# Monitor sizes in centimetres by `MonitorSize` (the custom row comes from the options).
MONITOR_ROWS = {0: (0, 0), 3: (28.2, 21.2), 4: (32.0, 24.0), 8: (51.7, 32.3)}


def probe(*args):
    return subprocess.run([bench.WINE_RUN, PROBE, *args], capture_output=True, timeout=60).returncode


def empty_clipboard():
    check(probe("empty") == 0, "the probe could not empty the clipboard")


def clipboard_dib(s, name):
    """Waits until the clipboard holds a CF_DIB and returns it written as a BMP file."""
    path = s.shot(name)
    bench.wait_until(lambda: probe("dib", windows_path(path)) == 0, "a picture on the clipboard", 30)
    return path


def clipboard_as_x_sees_it(s, name):
    """The clipboard's picture as a Linux program pastes it: image/bmp through xclip."""
    def pasted():
        done = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/bmp", "-o"],
                              capture_output=True, timeout=30)
        return done.returncode == 0 and done.stdout[:2] == b"BM" and done.stdout
    path = s.shot(name)
    with open(path, "wb") as out:
        out.write(bench.wait_until(pasted, "image/bmp from xclip", 30))
    return path


def resolution(path):
    """Pixels per metre of a BMP file, x and y, read from its header."""
    with open(path, "rb") as f:
        data = f.read(46)
    return struct.unpack("<ii", data[38:46])


def single(value):
    """A length as the settings store holds it: a 4-byte float."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def expected_resolution(screen, widths):
    return tuple(int(pixels * 100 / single(cm)) if cm > 0 else 0 for pixels, cm in zip(screen, widths))


def check_clipboard(s, name, expected, bits, pels):
    """The clipboard's picture, read by the probe and by xclip: the expected pixels, depth,
    palette size and resolution, the same in both."""
    ours = clipboard_dib(s, f"{name}.bmp")
    x = clipboard_as_x_sees_it(s, f"{name}_x.bmp")
    for path, reader in ((ours, "probe"), (x, "xclip")):
        got_bits, palette = bmp_palette(path)
        check(got_bits == bits, f"{name} by {reader}: {got_bits} bits, expected {bits}")
        if bits <= 8:
            check(len(palette) == 1 << bits, f"{name} by {reader}: {len(palette)} colours")
        check(resolution(path) == pels, f"{name} by {reader}: resolution {resolution(path)}, expected {pels}")
        same_pixels(path, expected, f"{name} by {reader}")
    check(bmp_palette(ours) == bmp_palette(x), f"{name}: xclip's palette differs from the clipboard's")
    return ours


# Colour mode, bits of the copied picture, monitor options, monitor size in centimetres.
DEFAULT_COPIES = [
    (1, 1, {"MonitorSize": 0}, MONITOR_ROWS[0]),
    (4, 4, {"MonitorSize": 8}, MONITOR_ROWS[8]),
    (5, 8, {"MonitorSize": 1, "MonitorWidth": "40.5", "MonitorHeight": "0"}, (40.5, 0)),
    (6, 24, {"MonitorSize": 4}, MONITOR_ROWS[4]),
]


def default_copy_modes():
    """Default action copy, whole screen over 262,144 colours: black and white, 16 and 256
    colours with their palettes, true colour; the resolution follows the monitor size per
    axis, 0 for "忽略" and for an unknown length."""
    swatch, window = start_helper(SWATCH, None, cls="ScvColourSwatch")
    try:
        for mode, bits, monitor, widths in DEFAULT_COPIES:
            s = Scrivel(f"copy_mode{mode}", CaptureMode=2, DefaultAction=2, DefaultColorMode=mode, **monitor)
            try:
                s.start("-m")
                bench.deactivate()
                empty_clipboard()
                bench.key("Print")
                path = clipboard_dib(s, f"mode{mode}_first.bmp")
                wait_overlay_gone()
                display = screenshot(f"copy_mode{mode}.png")
                fixed = FIXED_COLOURS.get(mode)
                if fixed:
                    expected = to_fixed_colours(display, bmp_palette(path)[1], fixed[1])
                else:
                    expected = display if mode == 6 else to_mode(display, mode)
                check_clipboard(s, f"mode{mode}", expected, bits, expected_resolution(display.size, widths))
                check(s.files() == [f"mode{mode}.bmp", f"mode{mode}_first.bmp", f"mode{mode}_x.bmp"],
                      f"the copy also saved: {s.files()}")
            finally:
                s.stop()
    finally:
        stop_helper(swatch, window)


def letter_c():
    """The letter "c" typed during a rectangle selection copies, even with the default action
    saving into the series."""
    s = Scrivel("copy_letter", CaptureMode=0, DefaultAction=5, DefaultColorMode=6, MonitorSize=8)
    try:
        s.start("-m")
        bench.deactivate()
        empty_clipboard()
        bench.key("Print")
        overlay()
        bench.type_text("c")
        bench.drag(120, 110, 220, 160)
        clipboard_dib(s, "first.bmp")
        wait_overlay_gone()
        display = screenshot("copy_letter.png")
        check_clipboard(s, "letter", display.crop((120, 110, 221, 161)), 24,
                        expected_resolution(display.size, MONITOR_ROWS[8]))
        check(not any(f.startswith("screen") for f in s.files()), f"the letter c saved: {s.files()}")
    finally:
        s.stop()


def copy_button():
    """Without a default action the main window opens; the real click on "复制(&C)" copies the
    picture and, with AutoHide, hides the window."""
    s = Scrivel("copy_button", CaptureMode=2, DefaultAction=0, DefaultColorMode=6, MonitorSize=3, AutoHide=1)
    try:
        s.start("-m")
        bench.deactivate()
        empty_clipboard()
        before = screenshot("copy_button_before.png")
        bench.key("Print")
        window = s.main_window(visible=True)
        button = bench.control(window.hwnd, IDS["IDC_COPY"])
        check(button.enabled and "复制(&C)" in button.text, f"copy button: {button}")
        check(probe("dib", windows_path(s.shot("none.bmp"))) == 1, "the clipboard had a picture before the click")
        bench.click((button.left + button.right) // 2, (button.top + button.bottom) // 2)
        check_clipboard(s, "button", before, 24, expected_resolution(before.size, MONITOR_ROWS[3]))
        bench.wait_until(lambda: not s.main_window().visible, "the main window hidden after the copy", 20)
    finally:
        s.stop()


def clipboard_held():
    """While another program keeps the clipboard open the copy shows "不能存取剪贴板!" and,
    having failed, opens the main window on the Actions tab with the picture."""
    s = Scrivel("copy_held", CaptureMode=2, DefaultAction=2)
    holder = bench.start(PROBE, "hold", stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        check(holder.stdout.readline().strip() == "held", "the probe did not open the clipboard")
        s.start("-m")
        bench.deactivate()
        bench.key("Print")
        box = message_box("不能存取剪贴板!")
        bench.close(box.hwnd)
        window = s.main_window(visible=True)
        bench.wait_until(lambda: s.page() == 0, "the Actions tab", 20)
        label = bench.control(window.hwnd, IDS["IDC_SIZE_LABEL"]).text
        check(label != "-", "the Actions tab shows no picture")
    finally:
        holder.stdin.close()
        holder.wait(timeout=30)
        s.stop()


CASES = {f.__name__: f for f in (default_copy_modes, letter_c, copy_button, clipboard_held)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
