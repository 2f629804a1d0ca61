"""Scrivel's capture path end to end on the Wine bench, with real keys and mouse.
usage: capture_test.py CASE"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scrivel_bench import (  # noqa: E402
    IDS, WM_TRAYNOTIFY, Scrivel, bench, check, overlay, reg, same_pixels, screenshot,
    start_helper, stop_helper, wait_overlay_gone, windows_path)
from PIL import Image, ImageChops, ImageMath  # noqa: E402


def whole_screen_series():
    """Print Screen in whole-screen mode with continuous saving: screen0001.png, ...; the
    pixels are those of the display; numbers go on past 9999 without overwriting."""
    s = Scrivel("series", CaptureMode=2, DefaultAction=5)
    try:
        s.start("-m")
        check(not s.window.visible, "-m showed the main window")
        bench.deactivate()
        for n in (1, 2):
            bench.key("Print")
            bench.wait_file(s.shot(f"screen{n:04d}.png"))
            wait_overlay_gone()
            same_pixels(s.shot(f"screen{n:04d}.png"), screenshot(f"series_{n}.png"), f"capture {n}")
        # The largest number of any extension counts; past 9999 the number grows a digit.
        for name in ("screen0009.gif", "screen9999.bmp", "screenshot.png"):
            open(s.shot(name), "wb").close()
        bench.key("Print")
        bench.wait_file(s.shot("screen10000.png"))
        bench.key("Print")
        bench.wait_file(s.shot("screen10001.png"))
        check(os.path.getsize(s.shot("screen9999.bmp")) == 0, "screen9999.bmp was overwritten")
    finally:
        s.stop()


def to_mode(image, mode):
    """The display picture as colour mode `mode` defines it (L = B + 5G + 2R): black and
    white with white for L > 1016, the same inverted, or grey level L / 8."""
    r, g, b = (channel.convert("I") for channel in image.split())
    level = ImageMath.eval("b + 5 * g + 2 * r", r=r, g=g, b=b)
    formula = {1: "(level > 1016) * 255", 2: "(level <= 1016) * 255", 3: "level / 8"}[mode]
    return ImageMath.eval(formula, level=level).convert("L").convert("RGB")


def nearest_entry(palette, step):
    """The palette's colour nearest to each grid point of `step` (the lowest index on equal
    distances), looked up by the colour the grid point rounds from."""
    cache = {}

    def colour(rgb):
        grid = tuple(int(v / step + 0.5) * step for v in rgb)
        if grid not in cache:
            distance = [sum((g - p) ** 2 for g, p in zip(grid, entry)) for entry in palette]
            cache[grid] = palette[distance.index(min(distance))]
        return cache[grid]
    return colour


def to_fixed_colours(image, palette, step):
    """The display picture in 16 or 256 fixed colours: each pixel becomes the palette colour
    nearest to the grid point its components round to (steps of 32 or 16)."""
    colour = nearest_entry(palette, step)
    mapped = {c: colour(c) for _, c in image.getcolors(1 << 24)}
    out = Image.new("RGB", image.size)
    out.putdata([mapped[c] for c in image.getdata()])
    return out


def bmp_palette(path):
    """Bits per pixel and the colour table of a palette BMP, read straight from the file."""
    with open(path, "rb") as f:
        data = f.read()
    header = int.from_bytes(data[14:18], "little")
    bits = int.from_bytes(data[28:30], "little")
    used = int.from_bytes(data[46:50], "little") or 1 << bits
    table = data[14 + header:14 + header + 4 * used]
    return bits, [(table[i + 2], table[i + 1], table[i]) for i in range(0, len(table), 4)]


FIXED_COLOURS = {4: (4, 32), 5: (8, 16)}  # mode: bits per pixel of the file, grid step


def colour_modes():
    """Each colour mode over a window of 262,144 colours: black and white, inverted, grey by
    their formulas; 16 and 256 fixed colours by the nearest palette colour of the rounded
    components (written as BMP, which keeps the whole colour table); the display's own mode
    on a true-colour display is true colour."""
    swatch, window = start_helper(bench.tool("tests", "capture", "colour_swatch.exe"),
                                  None, cls="ScvColourSwatch")
    try:
        for mode in (1, 2, 3, 4, 5, 6):
            fixed = FIXED_COLOURS.get(mode)
            ext = "bmp" if fixed else "png"
            s = Scrivel(f"mode{mode}", CaptureMode=2, DefaultAction=5, DefaultColorMode=mode)
            s.set_options(SavePath=windows_path(s.shot(f"screen.{ext}")))
            try:
                s.start("-m")
                bench.deactivate()
                bench.key("Print")
                path = bench.wait_file(s.shot(f"screen0001.{ext}"))
                wait_overlay_gone()
                display = screenshot(f"mode{mode}.png")
                if fixed:
                    depth, step = fixed
                    bits, palette = bmp_palette(path)
                    check(bits == depth and len(palette) == 1 << depth,
                          f"colour mode {mode}: {bits} bits and {len(palette)} colours")
                    expected = to_fixed_colours(display, palette, step)
                else:
                    expected = display if mode == 6 else to_mode(display, mode)
                same_pixels(path, expected, f"colour mode {mode}")
                with Image.open(path) as saved:
                    print(f"mode {mode}: saved as {saved.format} mode {saved.mode}")
            finally:
                s.stop()
    finally:
        stop_helper(swatch, window)


def cursor_painted():
    """With MouseCursor on, a whole-screen capture holds the cursor with its hot spot at the
    pointer, and nothing else differs from the display."""
    s = Scrivel("cursor", CaptureMode=2, DefaultAction=5, MouseCursor=1)
    try:
        s.start("-m")
        bench.xdotool("mousemove", "--sync", "500", "400")
        bench.key("Print")
        path = bench.wait_file(s.shot("screen0001.png"))
        wait_overlay_gone()
        box = ImageChops.difference(Image.open(path).convert("RGB"), screenshot("cursor.png")).getbbox()
        print("cursor drawn within", box)
        check(box is not None, "no cursor in the picture")
        check(498 <= box[0] <= 502 and 398 <= box[1] <= 402 and box[2] <= 548 and box[3] <= 448,
              f"the cursor is not at the pointer: {box}")
    finally:
        s.stop()


def drag_capture(s, x1, y1, x2, y2, name):
    """One rectangle capture by a real drag; returns the saved path."""
    bench.key("Print")
    overlay()
    bench.drag(x1, y1, x2, y2)
    path = bench.wait_file(s.shot(name))
    wait_overlay_gone()
    return path


def rectangle_mode():
    """Rectangles dragged both ways: both corner pixels inside, content from the display."""
    s = Scrivel("rectangle", CaptureMode=0, DefaultAction=5)
    try:
        s.start("-m")
        bench.deactivate()
        for n, (x1, y1, x2, y2) in enumerate([(100, 120, 300, 250), (400, 300, 250, 200)], 1):
            path = drag_capture(s, x1, y1, x2, y2, f"screen{n:04d}.png")
            box = (min(x1, x2), min(y1, y2), max(x1, x2) + 1, max(y1, y2) + 1)
            same_pixels(path, screenshot(f"rectangle_{n}.png").crop(box), f"rectangle {n}")
    finally:
        s.stop()


def framed(rect, before):
    """True when the display shows the overlay's frame round `rect`: the 5-pixel band along
    its left edge inverted from the display `before` the capture."""
    shot = screenshot("window_frame.png")
    x = max(rect.left, 0) + 2
    middle = (rect.top + rect.bottom) // 2
    return all(shot.getpixel((x, y)) == tuple(255 - v for v in before.getpixel((x, y)))
               for y in (middle - 8, middle, middle + 8))


def click_window_capture(s, rect, name):
    """Moves onto the middle of `rect` in window mode and, once the overlay frames it, clicks;
    returns the saved path."""
    before = screenshot("window_before.png")
    bench.key("Print")
    overlay()
    x, y = (rect.left + rect.right) // 2, (rect.top + rect.bottom) // 2
    bench.xdotool("mousemove", "--sync", str(x - 3), str(y - 3))
    bench.xdotool("mousemove", "--sync", str(x), str(y))
    bench.wait_until(lambda: framed(rect, before), f"the frame round {rect}", 20)
    bench.xdotool("click", "1")
    path = bench.wait_file(s.shot(name))
    wait_overlay_gone()
    return path


def window_mode():
    """A click grabs the window under the mouse; over a dialog's child control the control
    itself is framed."""
    s = Scrivel("window", CaptureMode=1, DefaultAction=5)
    try:
        s.start("-m")
        proc, mine = start_helper("winemine", "Wine地雷")
        try:
            bench.deactivate()
            path = click_window_capture(s, mine, "screen0001.png")
            size = (mine.right - mine.left, mine.bottom - mine.top)
            check(Image.open(path).size == size, f"window: {Image.open(path).size}, expected {size}")
            # Below the title bar, whose colours follow the activation the overlay changes.
            title = 24
            below = Image.open(path).convert("RGB").crop((0, title, size[0], size[1]))
            display = screenshot("window.png").crop((mine.left, mine.top + title, mine.right, mine.bottom))
            check(ImageChops.difference(below, display).getbbox() is None, "window: pixels differ")
        finally:
            stop_helper(proc, mine)
        proc, pad = start_helper("notepad", None, cls="Notepad")
        try:
            edit = [c for c in bench.children(pad.hwnd) if c.cls == "Edit"][0]
            path = click_window_capture(s, edit, "screen0002.png")
            size = (edit.right - edit.left, edit.bottom - edit.top)
            check(Image.open(path).size == size, f"child control: {Image.open(path).size}, expected {size}")
        finally:
            stop_helper(proc, pad)
    finally:
        s.stop()


def active_window():
    """Active-window mode grabs the foreground window at once, its rectangle kept on the
    screen."""
    s = Scrivel("active", CaptureMode=3, DefaultAction=5)
    try:
        s.start("-m")
        proc, mine = start_helper("winemine", "Wine地雷")
        try:
            bench.activate(mine)
            bench.key("Print")
            path = bench.wait_file(s.shot("screen0001.png"))
            size = (mine.right - mine.left, mine.bottom - mine.top)
            check(Image.open(path).size == size, f"active window: {Image.open(path).size}, expected {size}")
            below = Image.open(path).convert("RGB").crop((0, 24, size[0], size[1]))
            display = screenshot("active.png").crop((mine.left, mine.top + 24, mine.right, mine.bottom))
            check(ImageChops.difference(below, display).getbbox() is None, "active window: pixels differ")
        finally:
            stop_helper(proc, mine)
    finally:
        s.stop()


def escape_and_toggle():
    """Escape during a drag and a second Print Screen both end the selection with nothing
    captured; the last picture stays."""
    s = Scrivel("escape", CaptureMode=0, DefaultAction=5)
    try:
        s.start("-m")
        bench.deactivate()
        drag_capture(s, 100, 100, 250, 180, "screen0001.png")
        bench.key("Print")
        overlay()
        bench.xdotool("mousemove", "--sync", "300", "300", "mousedown", "1")
        bench.xdotool("mousemove", "--sync", "400", "380")
        bench.key("Escape")
        wait_overlay_gone()
        bench.xdotool("mouseup", "1")
        bench.key("Print")
        overlay()
        bench.key("Print")
        wait_overlay_gone()
        s.settle(1)  # the overlay posted the end of the selection as it went
        check(s.files() == ["screen0001.png"], f"files after cancelled selections: {s.files()}")
        s.show_page(0)
        label = bench.control(s.window.hwnd, IDS["IDC_SIZE_LABEL"]).text
        check(label == "151 x 81", f"the Actions page shows {label!r}, not the last picture")
    finally:
        s.stop()


def save_dialog(timeout=30):
    """The visible Save As dialog (a dialog that is not Scrivel's own window)."""
    def found():
        return next((window for window, cls, title in bench.top_windows()
                     if cls == "#32770" and window.visible and title != "Scrivel Pro"), None)
    return bench.wait_until(found, "the Save As dialog", timeout, 0.3)


def save_through_dialog(name):
    bench.type_into(save_dialog(), name)
    bench.key("Return")


def action_letters():
    """Letters typed during the selection: "s" saves into the series, "a" opens Save As,
    upper-case "S" is no letter (no default action: the main window opens)."""
    s = Scrivel("letters", CaptureMode=0, DefaultAction=0)
    try:
        s.start("-m")
        bench.deactivate()
        bench.key("Print")
        overlay()
        bench.type_text("s")
        bench.drag(120, 110, 220, 160)
        bench.wait_file(s.shot("screen0001.png"))
        wait_overlay_gone()

        bench.key("Print")
        overlay()
        bench.type_text("S")
        bench.drag(120, 110, 320, 160)
        window = s.main_window(visible=True)
        check(bench.control(window.hwnd, IDS["IDC_SIZE_LABEL"]).text == "201 x 51",
              "the Actions page lacks the new picture")
        check(s.files() == ["screen0001.png"], f"upper-case S saved: {s.files()}")
        s.hide()

        bench.key("Print")
        overlay()
        bench.type_text("a")
        bench.drag(130, 120, 170, 150)
        save_through_dialog(windows_path(s.shot("picked.png")))
        path = bench.wait_file(s.shot("picked.png"))
        check(Image.open(path).size == (41, 31), "Save As wrote another picture")
    finally:
        s.stop()


MAGIC = {"gif": b"GIF8", "jpg": b"\xff\xd8\xff", "png": b"\x89PNG", "tif": b"II*\x00", "bmp": b"BM"}


def save_as_formats():
    """Save As by keys: the typed extension picks the format; the dialog opens where the
    last picture went."""
    s = Scrivel("saveas", CaptureMode=2, DefaultAction=1)
    try:
        s.start("-m")
        bench.deactivate()
        for ext, magic in MAGIC.items():
            bench.key("Print")
            save_through_dialog(windows_path(s.shot(f"shot.{ext}")))
            path = bench.wait_file(s.shot(f"shot.{ext}"))
            with open(path, "rb") as f:
                check(f.read(len(magic)) == magic, f".{ext} is not written as {ext}")
            check(Image.open(path).size == (1024, 768), f".{ext}: wrong size")
        bench.key("Print")
        save_through_dialog("again.png")
        bench.wait_file(s.shot("again.png"))
    finally:
        s.stop()


def help_from_program():
    """F1 in the main window opens the help contents in winhlp32 under the help file's title;
    leaving Scrivel closes the help window."""
    s = Scrivel("help")
    try:
        bench.activate(s.start(visible=True))  # the window takes the keys
        bench.key("F1")
        bench.wait_top(title="Scrivel Pro 帮助", cls="MS_WINHELP")
        s.stop()
        bench.wait_gone("-", "MS_WINHELP")
    finally:
        s.stop()
        viewer = bench.find_window("-", "MS_WINHELP")
        if viewer:
            bench.close(viewer.hwnd)


WM_TIMER = 0x113
MINUTE_TIMER = 4096


def timed_capture():
    """Timed capture every Minutes ticks of the minute timer while the window is hidden; a
    visible window pauses the count without resetting it; the real timer ticks each minute."""
    s = Scrivel("timer", CaptureMode=2, DefaultAction=5, Timer=1, Minutes=2)
    try:
        s.start("-m")
        bench.deactivate()
        s.post(WM_TIMER, MINUTE_TIMER)
        s.settle()
        check(s.files() == [], f"one tick of two captured: {s.files()}")
        for _ in range(3):
            s.post(WM_TIMER, MINUTE_TIMER)
        s.settle()
        check(s.files() == [], f"ticks counted while the window was shown: {s.files()}")
        s.hide()
        s.post(WM_TIMER, MINUTE_TIMER)  # the second tick: the count went on from one
        bench.wait_file(s.shot("screen0001.png"))
        wait_overlay_gone()
    finally:
        s.stop()
    s = Scrivel("minute", CaptureMode=2, DefaultAction=5, Timer=1, Minutes=1)
    try:
        started = time.time()
        s.start("-m")
        print(f"started within {time.time() - started:.1f} s")
        bench.deactivate()
        bench.wait_file(s.shot("screen0001.png"), timeout=100)
        waited = time.time() - started
        print(f"the first timed capture came {waited:.0f} s after the start")
        check(waited > 30, "the timed capture did not wait for the minute")
    finally:
        s.stop()


def single_instance():
    """A second start shows the running copy's window and ends; a stale handle in the
    registry does not stop a start; "-m" starts hidden."""
    s = Scrivel("single")
    try:
        first = s.start(visible=True)
        s.hide()
        second = bench.start(os.path.join(s.folder, "Scrivel.exe"))
        check(bench.wait_exit(second, 30) == 0, "the second copy did not end cleanly")
        shown = s.main_window(visible=True)
        check(shown.hwnd == first.hwnd, "the second copy made a window of its own")
        mains = [w for w, cls, title in bench.top_windows() if cls == "#32770" and title == "Scrivel Pro"]
        check(len(mains) == 1, f"{len(mains)} main windows")
        s.stop()

        tray = bench.wait_top(cls="Shell_TrayWnd", visible=False)
        code = reg("add", r"HKCU\Software\Orvanta\Scrivel Pro", "/v", "Scrivel Pro", "/t",
                   "REG_DWORD", "/d", str(int(tray.hwnd, 16)), "/f").returncode
        check(code == 0, "reg add failed")
        window = s.start("-m")
        check(window.pid != first.pid and not window.visible, "stale handle: no hidden start")
    finally:
        s.stop()


def tray_menu():
    """The tray icon's messages: the right button opens the menu ("立刻抓取(&C)", "打开(&O)",
    "退出 Scrivel(&Q)"), the left button shows the window."""
    s = Scrivel("tray", CaptureMode=2, DefaultAction=5)
    try:
        s.start("-m")
        bench.deactivate()
        for letter in ("c", "o"):
            s.post(WM_TRAYNOTIFY, 1025, 0x204)
            bench.wait_top(cls="#32768")
            bench.key(letter)
            if letter == "c":
                bench.wait_file(s.shot("screen0001.png"))
                wait_overlay_gone()
            else:
                s.main_window(visible=True)
        s.hide()
        s.post(WM_TRAYNOTIFY, 1025, 0x201)
        s.main_window(visible=True)
        s.post(WM_TRAYNOTIFY, 1025, 0x204)
        bench.wait_top(cls="#32768")
        bench.key("q")
        check(bench.wait_exit(s.proc, 30) == 0, "exit from the tray menu failed")
        s.proc = None
    finally:
        s.stop()


def hot_key_entry():
    """Ctrl, Shift and F9 pressed into the capture hot-key field give 0x0678 and its text;
    a double click shows the code; after Hide the new hot key captures."""
    s = Scrivel("hotkey", CaptureMode=2, DefaultAction=5, force=1)
    try:
        s.start()
        window = s.show_page(1)
        field = bench.control(window.hwnd, IDS["IDC_HOTKEY_CAPTURE"])
        check(field.visible and field.text == "Print Screen", f"capture field shows {field.text!r}")
        bench.focus_desktop()
        bench.click((field.left + field.right) // 2, (field.top + field.bottom) // 2)
        bench.wait_until(lambda: bench.wintool("focus", window.hwnd)[1].split()[2:3] == [field.hwnd],
                         "the capture field focused", 20)
        texts = []
        try:
            for key in ("ctrl", "shift", "F9"):
                before = bench.text(field.hwnd)
                bench.xdotool("keydown", key)
                # The field polls the keys held down: its text changes once it has seen this one.
                texts.append(bench.wait_until(lambda: (lambda t: t if t != before else None)(bench.text(field.hwnd)),
                                              f"the field's text after {key}", 20))
        finally:
            bench.xdotool("keyup", "F9", "shift", "ctrl")
        print("texts:", texts)
        check(texts[0].endswith(" + ") and texts[0].count(" + ") == 1, f"Ctrl: {texts[0]!r}")
        check(texts[1].endswith(" + ") and texts[1].count(" + ") == 2 and texts[1].startswith(texts[0]),
              f"Ctrl + Shift: {texts[1]!r}")
        check(texts[2] == texts[1] + "F9", f"Ctrl + Shift + F9: {texts[2]!r}")
        bench.xdotool("click", "--repeat", "2", "1")
        box = bench.wait_top(title="Hot-Key Value")
        shown = [c.text for c in bench.children(box.hwnd) if "Hot-Key" in c.text]
        check(shown == ["The Hot-Key vlaue is: 1656"], f"double click shows {shown}")
        bench.key("Return")
        s.hide()
        out = reg("query", r"HKCU\Software\Orvanta\Scrivel Pro", "/v", "HotKeyCapture").stdout
        check(b"0x678" in out, f"HotKeyCapture stored as {out!r}")
        bench.deactivate()
        bench.key("ctrl+shift+F9")
        bench.wait_file(s.shot("screen0001.png"))
        wait_overlay_gone()
    finally:
        s.stop()


def message_box(text, timeout=30):
    """The visible "Scrivel Pro" box whose text contains `text`."""
    def found():
        return next((w for w, cls, title in bench.top_windows() if title == "Scrivel Pro" and w.visible
                     and any(text in c.text for c in bench.children(w.hwnd))), None)
    return bench.wait_until(found, f"the message {text!r}", timeout, 0.3)


def hot_key_taken():
    """A capture hot key held by another program gives message 1 and opens the Options tab
    with "(无)"; the same key for both hot keys gives message 2."""
    probe = subprocess.Popen([bench.WINE_RUN, bench.WINTOOL, "hotkey", "90"], stdout=subprocess.PIPE,
                             text=True)
    check(probe.stdout.readline().strip() == "registered", "the probe could not take Print Screen")
    cases = [("taken", {}, "指定的抓取热键不能被设立!"),
             ("same", {"HotKeyCapture": 45, "HotKeyScrivel": 45}, "指定的 Scrivel 热键不能被设立!")]
    try:
        for name, keys, message in cases:
            s = Scrivel(name, **keys)
            try:
                s.proc = bench.start(os.path.join(s.folder, "Scrivel.exe"), "-m")
                box = message_box(message)
                ok = bench.control(box.hwnd, 1)
                bench.click((ok.left + ok.right) // 2, (ok.top + ok.bottom) // 2)
                s.window = s.main_window(visible=True)
                field = bench.control(s.window.hwnd, IDS["IDC_HOTKEY_CAPTURE" if name == "taken" else "IDC_HOTKEY_SHOW"])
                check(field.visible and field.text == "(无)", f"{name}: the field shows {field.text!r}")
            finally:
                s.stop()
    finally:
        bench.key("Print")  # the probe ends when its hot key arrives
        bench.wait_exit(probe, 30)


def high_dpi():
    """At 144 dots per inch Scrivel still works in real pixels (its manifest declares it DPI
    aware, per monitor where the system knows it): a whole-screen capture has the full
    screen size and equals the display."""
    with open(os.path.join(bench.BINARY_DIR, "bin", "Scrivel.exe"), "rb") as f:
        program = f.read()
    check(b"<dpiAware" in program and b"PerMonitorV2" in program, "the manifest does not declare DPI awareness")
    with bench.log_pixels(144):
        s = Scrivel("dpi", CaptureMode=2, DefaultAction=5)
        try:
            dpi = bench.wintool("dpi")[1].strip()
            check(dpi == "144", f"the raised setting is not in force: {dpi} dpi")
            s.start("-m")
            bench.deactivate()
            bench.key("Print")
            path = bench.wait_file(s.shot("screen0001.png"))
            wait_overlay_gone()
            same_pixels(path, screenshot("dpi.png"), "capture at 144 dpi")
        finally:
            s.stop()


ICON = os.path.join(bench.SOURCE_DIR, "capture", "app", "res", "scrivel.ico")


def small_icons_at_dpi():
    """At 96, 144 and 192 dots per inch the notification area and the main window's caption
    show the icon's image drawn for the small icon size of that resolution (16, 24 and 32
    pixels), pixel for pixel as the icon file holds it, not the large image shrunk. Each runs
    on a desktop started at that resolution, since the taskbar reads it when it starts."""
    for dpi in (96, 144, 192):
        size = 16 * dpi // 96
        with bench.larger_desktop("1024x768", dpi):
            s = Scrivel(f"small_icons_{dpi}")
            try:
                window = s.start(visible=True)
                tray = bench.wait_top(cls="Shell_TrayWnd")
                shot = bench.display_at_rest(f"small_icons_{dpi}.png")
                check(bench.find_icon(shot, ICON, size, (tray.left, tray.top, tray.right, tray.bottom)),
                      f"{dpi} dpi: the notification area does not show the {size}-pixel icon")
                check(bench.find_icon(shot, ICON, size, (window.left, window.top, window.left + 4 * size,
                                                         window.top + 2 * size)),
                      f"{dpi} dpi: the caption does not show the {size}-pixel icon")
            finally:
                s.stop()


CASES = {f.__name__: f for f in (whole_screen_series, colour_modes, cursor_painted, rectangle_mode,
                                  window_mode, escape_and_toggle, action_letters, save_as_formats,
                                  single_instance, tray_menu, hot_key_entry, hot_key_taken, high_dpi,
                                  small_icons_at_dpi, active_window, timed_capture, help_from_program)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
