"""Scrivel's Capture and Save pages, the action buttons' images and the About box's link, driven
with real keys and mouse on the Wine bench; the settings are read back from the registry.
usage: pages_test.py CASE"""
import io
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scrivel_bench import (  # noqa: E402
    SETTINGS_KEY, WM_COMMAND, WM_SHOWPAGE, Scrivel, bench, check, reg, screenshot,
    wait_overlay_gone, windows_path)
import glyphs  # noqa: E402
from PIL import Image  # noqa: E402

ID = bench.resource_ids("capture/base/resource.h")
TCM_GETCURSEL = 0x130B
TBM_GETPOS = 0x400
EM_GETSEL = 0xB0
IDOK, IDCANCEL = 1, 2
TAB_OPTIONS, TAB_CAPTURE, TAB_SAVE = 1, 2, 3
RUN = 1003  # the exit command of the tray menu
MAGENTA = (255, 0, 255)
IMAGES = os.path.join(bench.SOURCE_DIR, "capture", "app", "res", "images.bmp")
IMAGES_LARGE = os.path.join(bench.SOURCE_DIR, "capture", "app", "res", "images32.bmp")
ICON = os.path.join(bench.SOURCE_DIR, "capture", "app", "res", "scrivel.ico")
TAB_IMAGES = (0, 1, 9, 6, 10, 3)
BUTTON_IMAGES = {"IDC_SAVE_AS": 6, "IDC_SAVE_NEXT": 7, "IDC_COPY": 8, "IDC_EDIT": 10, "IDC_PRINT": 3}


def send(hwnd, message, wparam=0, lparam=0):
    return int(bench.wintool("send", hwnd, str(message), str(wparam), str(lparam))[1])


def setting(name):
    """A REG_DWORD of Scrivel's key as the registry holds it, or None."""
    out = reg("query", SETTINGS_KEY, "/v", name).stdout.decode("utf-8", "replace").split()
    return int(out[-1], 16) if name in out and out[-2] == "REG_DWORD" else None


def text_setting(name):
    out = reg("query", SETTINGS_KEY, "/v", name).stdout.decode("gbk", "replace")
    for line in out.splitlines():
        f = line.split(None, 2)
        if len(f) == 3 and f[0] == name and f[1] == "REG_SZ":
            return f[2].strip()
    return ""


class Pages:
    """The main window of a running Scrivel, its controls found by identifier."""

    def __init__(self, s):
        self.s = s
        self.window = s.main_window(visible=True)

    def ctl(self, control_id):
        return bench.control(self.window.hwnd, control_id)

    def tab(self):
        return send(self.ctl(ID["IDC_TABS"]).hwnd, TCM_GETCURSEL)

    def show(self, tab):
        self.s.post(WM_SHOWPAGE, 0, tab)
        bench.wait_until(lambda: self.tab() == tab and self.visible(PAGE_PROBES[tab]), f"tab {tab}")

    def visible(self, control_id):
        return self.ctl(control_id).visible

    def click(self, control_id):
        c = self.ctl(control_id)
        bench.click((c.left + c.right) // 2, (c.top + c.bottom) // 2)

    def click_left(self, control_id):
        """Clicks a check box or radio button on its box, left of its text."""
        c = self.ctl(control_id)
        bench.click(c.left + 6, (c.top + c.bottom) // 2)

    def checked(self, control_id):
        return bench.wintool("checked", self.ctl(control_id).hwnd)[1].strip() == "1"

    def enabled(self, control_id):
        return self.ctl(control_id).enabled

    def wait_enabled(self, ids, on, what):
        bench.wait_until(lambda: all(self.enabled(i) == on for i in ids), what, 20)

    def type_field(self, control_id, text):
        """Clicks into the field, selects its text with the keyboard and types over it."""
        self.click(control_id)
        field = self.ctl(control_id)
        bench.wait_until(lambda: focused(self.window) == field.hwnd, f"the focus in {control_id}", 20)
        bench.key("End", "shift+Home")
        bench.type_text(text)
        bench.wait_until(lambda: bench.text(field.hwnd) == text, f"{text!r} in {control_id}", 20)

    def click_tab_header(self, tab_index_from_left=0):
        """Clicks the header of the first tab, the only one whose place is known for sure."""
        tabs = self.ctl(ID["IDC_TABS"])
        bench.click(tabs.left + 12 + tab_index_from_left, tabs.top + 10)


# A control only the page of each tab has, to tell which page is shown.
PAGE_PROBES = {0: 1007, 1: 1015, 2: 1095, 3: 1031}


def focused(window):
    code, out = bench.wintool("focus", window.hwnd, check=False)
    f = out.split()
    return f[2] if code == 0 and len(f) == 4 else None


def message_box(text, timeout=30):
    """The visible "Scrivel Pro" message box showing `text`."""
    def shown():
        for w, cls, title in bench.top_windows():
            if title == "Scrivel Pro" and w.visible and cls == "#32770":
                texts = [c.text for c in bench.children(w.hwnd)]
                if 1001 not in [c.id for c in bench.children(w.hwnd)] and text in texts:
                    return w
        return None
    return bench.wait_until(shown, f"the message {text!r}", timeout)


def answer(box):
    ok = bench.control(box.hwnd, IDOK)
    bench.click((ok.left + ok.right) // 2, (ok.top + ok.bottom) // 2)
    bench.wait_until(lambda: not window_alive(box.hwnd), "the message to close", 20)


def window_alive(hwnd):
    return any(w.hwnd == hwnd and w.visible for w, _, _ in bench.top_windows())


def hide(p):
    p.click(ID["IDC_HIDE"])
    bench.wait_until(lambda: not p.s.main_window().visible, "the window to hide", 20)


def restart(s):
    """Ends Scrivel by its exit command, keeping the registry, and starts it again shown."""
    s.post(WM_COMMAND, RUN)
    check(bench.wait_exit(s.proc, 30) == 0, "Scrivel did not end cleanly")
    s.start(visible=True)
    return Pages(s)


def minutes_field():
    """"abc", 0 and 100001 as minutes: a tab change shows message 12 with the text, the tab
    stays, the field is focused with its text selected, and Minutes keeps its value; Hide and
    exit are refused too. A valid value is kept after a tab change, hiding and a restart."""
    s = Scrivel("minutes", Timer=1)  # Minutes stays out of the INI: a restart must keep 45
    try:
        s.start(visible=True)
        p = Pages(s)
        p.show(TAB_CAPTURE)
        minutes = ID["IDC_MINUTES"]
        for bad in ("abc", "0", "100001"):
            p.type_field(minutes, bad)
            p.click_tab_header()
            answer(message_box(f"无效数字: {bad}"))
            check(p.tab() == TAB_CAPTURE and p.visible(minutes), f"{bad}: the tab changed")
            field = p.ctl(minutes)
            check(focused(p.window) == field.hwnd, f"{bad}: the field lost the focus")
            check(send(field.hwnd, EM_GETSEL) == len(bad) << 16, f"{bad}: the text is not selected")
        # Hide saves what the settings hold, then refuses to hide the invalid page.
        p.click(ID["IDC_HIDE"])
        answer(message_box("无效数字: 100001"))
        check(p.s.main_window().visible, "the window hid with an invalid page")
        check(setting("Minutes") == 60, f"Minutes stored as {setting('Minutes')}")
        s.post(WM_COMMAND, RUN)
        answer(message_box("无效数字: 100001"))
        check(s.proc.poll() is None, "Scrivel ended with an invalid page")

        bench.type_text("45")  # the selected text is replaced
        p.click_tab_header()
        bench.wait_until(lambda: p.tab() == 0 and p.visible(1007), "the Actions tab", 20)
        p.show(TAB_CAPTURE)
        check(bench.text(p.ctl(minutes).hwnd) == "45", "the tab change lost 45")
        hide(p)
        check(setting("Minutes") == 45, f"Minutes stored as {setting('Minutes')}")
        p = restart(s)
        p.show(TAB_CAPTURE)
        check(bench.text(p.ctl(minutes).hwnd) == "45", "the restart lost 45")
    finally:
        s.stop()


def capture_enabling():
    """The capture mode acts at once and decides whether the mouse cursor can be chosen; the
    default-action box keeps the action number with bit 8 clear; the timer box enables its
    fields; the spin button counts within 1..32767."""
    s = Scrivel("enabling", CaptureMode=2, DefaultAction=5, Timer=0, Minutes=32766)
    try:
        s.start(visible=True)
        p = Pages(s)
        p.show(TAB_CAPTURE)
        cursor = ID["IDC_MOUSE_CURSOR"]
        cases = [("IDC_MODE_RECTANGLE", 0, False), ("IDC_MODE_SCREEN", 2, True),
                 ("IDC_MODE_WINDOW", 1, False), ("IDC_MODE_ACTIVE_WINDOW", 3, True)]
        for name, mode, cursor_on in cases:
            p.click_left(ID[name])
            p.wait_enabled([cursor], cursor_on, f"{name}: the mouse cursor box enabled {cursor_on}")
            hide(p)  # hiding stores the mode chosen at once
            check(setting("CaptureMode") == mode, f"{name}: CaptureMode {setting('CaptureMode')}")
            s.post(WM_SHOWPAGE, 0, -1)
            p = Pages(s)

        actions = [ID[n] for n in ("IDC_DEFAULT_SAVE_AS", "IDC_DEFAULT_SAVE_NEXT", "IDC_DEFAULT_COPY",
                                   "IDC_DEFAULT_EDIT", "IDC_DEFAULT_PRINT", "IDC_DEFAULT_ADJUST")]
        check(p.checked(ID["IDC_DEFAULT_ACTION"]) and p.checked(ID["IDC_DEFAULT_SAVE_NEXT"]),
              "DefaultAction 0x105 is not shown")
        p.click_left(ID["IDC_DEFAULT_ACTION"])
        p.wait_enabled(actions, False, "the six actions disabled")
        hide(p)
        check(setting("DefaultAction") == 5, f"DefaultAction {setting('DefaultAction')}")
        s.post(WM_SHOWPAGE, 0, -1)
        p = Pages(s)
        p.click_left(ID["IDC_DEFAULT_ACTION"])
        p.wait_enabled(actions, True, "the six actions enabled")

        timer_fields = [ID[n] for n in ("IDC_TIMER_LABEL", "IDC_MINUTES", "IDC_MINUTES_SPIN",
                                        "IDC_MINUTES_UNIT")]
        check(not any(p.enabled(i) for i in timer_fields), "timer fields enabled with the timer off")
        p.click_left(ID["IDC_TIMER"])
        p.wait_enabled(timer_fields, True, "the timer fields enabled")
        spin = p.ctl(ID["IDC_MINUTES_SPIN"])
        field = p.ctl(ID["IDC_MINUTES"])
        for expected in ("32767", "32767"):  # the second press stops at the top
            bench.click((spin.left + spin.right) // 2, spin.top + 3)
            bench.wait_until(lambda: bench.text(field.hwnd) == expected, f"the spin to show {expected}", 20)
        bench.click((spin.left + spin.right) // 2, spin.bottom - 3)
        bench.wait_until(lambda: bench.text(field.hwnd) == "32766", "the spin to count down", 20)
        hide(p)
        check(setting("Timer") == 1 and setting("Minutes") == 32766,
              f"Timer {setting('Timer')}, Minutes {setting('Minutes')}")
    finally:
        s.stop()


def binary_setting(name):
    """A 4-byte single of Scrivel's key as the registry holds it, or None."""
    out = reg("query", SETTINGS_KEY, "/v", name).stdout.decode("utf-8", "replace").split()
    if name not in out or out[-2] != "REG_BINARY":
        return None
    return struct.unpack("<f", bytes.fromhex(out[-1]))[0]


def units_and_monitor_size():
    """The unit buttons show the sizes again at once in the new unit (32.00 cm as 12.60 inch);
    the monitor list enables the size fields for "自定义" only and shows each row's sizes; a
    custom size is committed in the unit shown, an invalid one refused with message 12."""
    s = Scrivel("units", MonitorSize=1, MonitorWidth=32, MonitorHeight=24, Units=0)
    try:
        s.start(visible=True)
        p = Pages(s)
        p.show(TAB_OPTIONS)
        width, height = ID["IDC_MONITOR_WIDTH"], ID["IDC_MONITOR_HEIGHT"]
        size_controls = [width, height] + [ID[n] for n in ("IDC_WIDTH_LABEL", "IDC_HEIGHT_LABEL",
                                                           "IDC_WIDTH_UNIT", "IDC_HEIGHT_UNIT")]

        def sizes():
            return (bench.text(p.ctl(width).hwnd), bench.text(p.ctl(height).hwnd),
                    bench.text(p.ctl(ID["IDC_WIDTH_UNIT"]).hwnd), bench.text(p.ctl(ID["IDC_HEIGHT_UNIT"]).hwnd))
        check(sizes() == ("32.00", "24.00", "厘米", "厘米"), f"custom size in cm: {sizes()}")
        check(all(p.enabled(i) for i in size_controls), "the custom size is disabled")
        p.click_left(ID["IDC_UNITS_INCH"])
        bench.wait_until(lambda: sizes() == ("12.60", "9.45", "inch", "inch"), "the sizes in inches", 20)

        def pick_row(*keys):
            p.click(ID["IDC_MONITOR_LIST"])
            bench.key(*keys, "Return")
        for keys, shown, custom in ((("Home",), ("0.00", "0.00"), False),
                                    (("Down", "Down"), ("10.39", "7.80"), False),
                                    (("Up",), ("12.60", "9.45"), True)):
            pick_row(*keys)
            p.wait_enabled(size_controls, custom, f"after {keys}: the size fields enabled {custom}")
            bench.wait_until(lambda: sizes()[:2] == shown, f"after {keys}: the sizes {shown}", 20)
        check(bench.text(p.ctl(ID["IDC_MONITOR_LIST"]).hwnd) == "自定义", "row 1 is not 自定义")

        p.type_field(width, "1.2x")
        p.click_tab_header()
        answer(message_box("无效数字: 1.2x"))
        field = p.ctl(width)
        check(p.tab() == TAB_OPTIONS and focused(p.window) == field.hwnd, "the tab left an invalid width")
        check(send(field.hwnd, EM_GETSEL) == 4 << 16, "the invalid width is not selected")
        bench.type_text("15")
        p.click_tab_header()
        bench.wait_until(lambda: p.tab() == 0 and p.visible(1007), "the Actions tab", 20)
        p.show(TAB_OPTIONS)
        check(sizes() == ("15.00", "9.45", "inch", "inch"), f"the committed size {sizes()}")
        p.click_left(ID["IDC_UNITS_CM"])
        bench.wait_until(lambda: sizes() == ("38.10", "24.00", "厘米", "厘米"), "the sizes in cm", 20)
        hide(p)
        stored = (binary_setting("MonitorWidth"), binary_setting("MonitorHeight"), setting("MonitorSize"))
        check(stored[2] == 1 and abs(stored[0] - 38.1) < 1e-4 and abs(stored[1] - 24.0) < 1e-4,
              f"stored {stored}")
    finally:
        s.stop()


def jpeg_quality():
    """The quality follows the slider and the typing at once; a text that is no quality stands
    for 75 without a word while typing; 0 and 101 are reported when the page is left."""
    s = Scrivel("quality", JPGQuality=40)
    try:
        s.start(visible=True)
        p = Pages(s)
        p.show(TAB_SAVE)
        slider = p.ctl(ID["IDC_QUALITY_SLIDER"])
        number = ID["IDC_QUALITY"]

        def position():
            return send(slider.hwnd, TBM_GETPOS)
        check(position() == 40 and bench.text(p.ctl(number).hwnd) == "40", "the page does not show 40")
        p.click(ID["IDC_QUALITY_SLIDER"])  # the slider takes the focus and the keys
        for key, expected in (("End", 100), ("Home", 1), ("Right", 2)):
            bench.key(key)
            bench.wait_until(lambda: position() == expected and bench.text(p.ctl(number).hwnd) == str(expected),
                             f"{key}: slider and field at {expected}", 20)
        for typed, expected in (("63", 63), ("abc", 75), ("9", 9)):
            p.type_field(number, typed)
            bench.wait_until(lambda: position() == expected, f"{typed!r}: the slider at {expected}", 20)
            check(not any(t == "Scrivel Pro" and w.visible and cls == "#32770" and w.hwnd != p.window.hwnd
                          for w, cls, t in bench.top_windows()), f"{typed!r} was reported while typing")
        hide(p)
        check(setting("JPGQuality") == 9, f"JPGQuality {setting('JPGQuality')}")
        s.post(WM_SHOWPAGE, 0, -1)
        p = Pages(s)
        for bad in ("0", "101"):
            p.type_field(number, bad)
            p.click_tab_header()
            answer(message_box(f"无效数字: {bad}"))
            check(p.tab() == TAB_SAVE, f"{bad}: the tab changed")
            check(position() == 75, f"{bad}: the slider is at {position()}")
        p.type_field(number, "88")
        hide(p)
        check(setting("JPGQuality") == 88, f"JPGQuality {setting('JPGQuality')}")
    finally:
        s.stop()


def open_dialog(owner_title_not="Scrivel Pro", timeout=30):
    def shown():
        for window, cls, title in bench.top_windows():
            if cls == "#32770" and window.visible and title != owner_title_not:
                return window
        return None
    return bench.wait_until(shown, "the file dialog", timeout)


def jpeg_table(path):
    with Image.open(path) as image:
        return image.quantization[0]


def reference_table(quality):
    """The luminance table the IJG library writes for this quality, through Pillow."""
    out = io.BytesIO()
    Image.new("L", (8, 8)).save(out, "JPEG", quality=quality)
    out.seek(0)
    return jpeg_table(out)


def settings_take_effect():
    """Everything set up on the pages alone: whole-screen mode, grey, continuous saving as the
    default action into a series named through the browse dialog, quality 30 typed. Print
    Screen then writes screen0001.jpg there: a grey JPEG of the whole screen whose table is
    the one of quality 30."""
    s = Scrivel("effect", CaptureMode=1, DefaultAction=1, DefaultColorMode=0, JPGQuality=75)
    s.set_options(SavePath=windows_path(s.shot("unused.png")))
    try:
        s.start(visible=True)
        p = Pages(s)
        p.show(TAB_CAPTURE)
        p.click_left(ID["IDC_MODE_SCREEN"])
        p.click_left(ID["IDC_DEFAULT_SAVE_NEXT"])
        bench.wait_until(lambda: p.checked(ID["IDC_DEFAULT_SAVE_NEXT"]), "the series action checked", 20)
        grey = 3  # "256 级灰度" in the colour-mode list
        p.click(ID["IDC_COLOUR_MODE_LIST"])
        bench.key("Home", *(["Down"] * grey), "Return")
        bench.wait_until(lambda: "灰" in p.ctl(ID["IDC_COLOUR_MODE_LIST"]).text, "grey chosen", 20)

        p.show(TAB_SAVE)
        p.click(ID["IDC_BROWSE_SAVE_PATH"])
        target = s.shot("pages.jpg")
        bench.type_into(open_dialog(), windows_path(target))
        bench.key("Return")
        path_field = p.ctl(ID["IDC_SAVE_PATH"]).hwnd
        bench.wait_until(lambda: bench.text(path_field).lower() == windows_path(target).lower(),
                         "the chosen path in the field", 30)
        p.type_field(ID["IDC_QUALITY"], "30")
        hide(p)
        check(text_setting("SavePath").lower() == windows_path(target).lower(),
              f"SavePath {text_setting('SavePath')!r}")
        check((setting("CaptureMode"), setting("DefaultAction"), setting("DefaultColorMode"),
               setting("JPGQuality")) == (2, 0x105, grey, 30), "the settings were not stored")

        bench.deactivate()
        bench.key("Print")
        path = bench.wait_file(s.shot("pages0001.jpg"))
        wait_overlay_gone()
        with Image.open(path) as picture:
            check(picture.format == "JPEG" and picture.mode == "L", f"{picture.format} {picture.mode}")
            check(picture.size == (1024, 768), f"size {picture.size}")
        check(jpeg_table(path) == reference_table(30), "the JPEG is not of quality 30")
    finally:
        s.stop()


def glyph_box(control, text, left_aligned, pixel_size):
    """The box of a control's text: the control itself for centred captions, else the text's
    own width from the control's left edge."""
    if not left_aligned:
        return (control.left, control.top, control.right, control.bottom)
    width = glyphs.reference_ink(text, pixel_size)[1][0]
    return (control.left, control.top, control.left + width + 2, control.bottom)


def check_glyphs(shot, window, captions, dpi=96):
    """captions: (control id or text, shown text, left aligned) of one window, in the dialog
    font of 9 points at `dpi` dots per inch."""
    pixel_size = 9 * dpi // 72
    kids = bench.children(window.hwnd)
    boxes = []
    for key, text, left in captions:
        control = next(c for c in kids if (c.id == key if isinstance(key, int) else c.text == key))
        boxes.append((glyph_box(control, text, left, pixel_size), text))
    ok, details = glyphs.check_captions(shot, boxes, pixel_size)
    print("\n".join(details))
    check(ok, f"the captions of {shot} are not drawn with Chinese glyphs")


def image_cell(index, size=16):
    with Image.open(IMAGES if size == 16 else IMAGES_LARGE) as strip:
        return strip.convert("RGB").crop((size * index, 0, size * index + size, size))


def shows_image(shot, x, y, index, size=16):
    """True when every non-magenta pixel of image `index` of the set of `size` pixels is on the
    screenshot at (x, y)."""
    cell = image_cell(index, size)
    area = shot.crop((x, y, x + size, y + size))
    return all(c == MAGENTA or c == a for c, a in zip(cell.getdata(), area.getdata()))


def find_image(shot, index, box, size):
    """The top-left corner of the first place within `box` where image `index` of the set of
    `size` pixels is on the screenshot, or None."""
    cell = image_cell(index, size)
    ink = [(i % size, i // size, c) for i, c in enumerate(cell.getdata()) if c != MAGENTA]
    return bench.find_pixels(shot, ink, box)


def screenshots():
    """Both pages and the About box in the dialog font with Chinese glyphs; the action buttons
    show their images at (5, 3), one pixel further while a button is held down."""
    s = Scrivel("shots", CaptureMode=2, Timer=1)
    try:
        s.start(visible=True)
        p = Pages(s)
        p.show(TAB_CAPTURE)
        check_glyphs(bench.screenshot("pages_capture.png"), p.window,
                     [(ID["IDC_TIMER_LABEL"], "抓取每", True), (ID["IDC_MINUTES_UNIT"], "分钟", True)])
        p.show(TAB_SAVE)
        check_glyphs(bench.screenshot("pages_save.png"), p.window,
                     [("用于连续保存的文件名(和路径):", "用于连续保存的文件名(和路径):", True),
                      ("低", "低", True), ("高", "高", True)])

        p.show(0)
        shot = screenshot("pages_actions.png")
        for name, index in BUTTON_IMAGES.items():
            c = p.ctl(ID[name])
            check(shows_image(shot, c.left + 5, c.top + 3, index), f"{name} does not show image {index}")
        save = p.ctl(ID["IDC_SAVE_AS"])
        bench.xdotool("mousemove", "--sync", str(save.left + 30), str(save.top + 8), "mousedown", "1")
        try:
            pushed = bench.wait_until(
                lambda: shows_image(screenshot("pages_pushed.png"), save.left + 6, save.top + 4, 6) or None,
                "the pushed button's image moved by one pixel", 20)
            check(pushed, "no pushed image")
        finally:
            # Let go outside the button: no click, no Save As.
            bench.xdotool("mousemove", "--sync", str(save.left - 40), str(save.top - 40), "mouseup", "1")

        p.click(ID["IDC_ABOUT"])
        about = bench.wait_until(lambda: next((w for w, cls, t in bench.top_windows()
                                               if t == "关于 Scrivel Pro" and w.visible), None), "the About box", 30)
        shot = bench.screenshot("pages_about.png")
        check_glyphs(shot, about, [(IDOK, "确定", False), (ID["IDC_ABOUT_HELP"], "帮助(H)", False)])
        bench.click(about.left + 40, about.bottom - 30)  # nothing there: the box keeps its link
        bench.close(about.hwnd)
        bench.wait_until(lambda: not window_alive(about.hwnd), "the About box to close", 20)
    finally:
        s.stop()


BROWSER_LOG = "browser.log"


def set_browser(script):
    """Makes Wine's browser launcher run `script` for web addresses."""
    reg("add", r"HKCU\Software\Wine\WineBrowser", "/v", "Browsers", "/t", "REG_SZ", "/d", script, "/f")


def link_colours(shot, box):
    area = shot.crop(box)
    colours = dict((c, n) for n, c in area.getcolors(1 << 16))
    return colours.get((0, 0, 255), 0), colours.get((128, 0, 128), 0)


def about_link():
    """The link of the About box: blue until followed, then purple; Tab gives it the focus
    rectangle, Space follows it, so does a click, but not a release over it after a press
    elsewhere; each visit opens our own address with the shell (Wine's browser launcher runs
    a recording script)."""
    s = Scrivel("link")
    log = os.path.join(s.folder, BROWSER_LOG)
    script = os.path.join(s.folder, "browser.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\necho \"$1\" >> '{log}'\n")
    os.chmod(script, 0o755)
    old = reg("query", r"HKCU\Software\Wine\WineBrowser", "/v", "Browsers")
    set_browser(script)
    try:
        s.start(visible=True)
        p = Pages(s)
        p.click(ID["IDC_ABOUT"])
        about = bench.wait_until(lambda: next((w for w, cls, t in bench.top_windows()
                                               if t == "关于 Scrivel Pro" and w.visible), None), "the About box", 30)
        link = next(c for c in bench.children(about.hwnd) if c.cls == "CHyperlinkWnd")
        check(link.id == ID["IDC_ABOUT_LINK"] and link.text == "www.orvanta.example", f"link {link}")
        box = (link.left, link.top, link.right, link.bottom)
        before = screenshot("link_before.png")
        blue, purple = link_colours(before, box)
        check(blue > 20 and purple == 0, f"before a visit: {blue} blue, {purple} purple pixels")

        def edge(shot):
            area = shot.crop(box)
            w, h = area.size
            return [area.getpixel((x, 0)) for x in range(w)] + [area.getpixel((0, y)) for y in range(h)]

        def frame_pixels():
            """Pixels of the link's top and left edges changed since the box opened."""
            return sum(a != b for a, b in zip(edge(screenshot("link_focus.png")), edge(before)))
        check(len(set(edge(before))) == 1, "the link's edge is not plain before it has the focus")
        bench.focus_desktop()
        bench.click(about.left + (about.right - about.left) // 2, about.top + 10)

        def focus_link():
            for _ in range(6):
                if focused(about) == link.hwnd:
                    break
                bench.key("Tab")
            bench.wait_until(lambda: focused(about) == link.hwnd, "the focus on the link", 20)
            bench.wait_until(lambda: frame_pixels() > 4, "the focus rectangle", 20)
        focus_link()

        # Pressed beside the link and let go over it: no visit, focus or not. Tab takes the
        # focus rectangle away after the release, which shows the release was handled.
        bench.drag(about.left + 40, about.bottom - 30, (link.left + link.right) // 2,
                   (link.top + link.bottom) // 2)
        bench.key("Tab")
        bench.wait_until(lambda: frame_pixels() == 0, "the focus rectangle to go", 20)
        blue, purple = link_colours(screenshot("link_released.png"), box)
        check(blue > 20 and purple == 0 and not os.path.exists(log),
              f"a release after a press elsewhere followed the link: {blue} blue, {purple} purple")
        focus_link()

        bench.key("space")
        bench.wait_until(lambda: os.path.exists(log) and open(log).read().count("\n") == 1, "the first visit", 60)
        blue, purple = link_colours(screenshot("link_after.png"), box)
        check(purple > 20 and blue == 0, f"after a visit: {blue} blue, {purple} purple pixels")
        bench.click((link.left + link.right) // 2, (link.top + link.bottom) // 2)
        bench.wait_until(lambda: open(log).read().count("\n") == 2, "the second visit", 60)
        with open(log) as f:
            check(f.read().split() == ["http://www.orvanta.example/scrivel/"] * 2, "another address opened")
        bench.close(about.hwnd)
        bench.wait_until(lambda: not window_alive(about.hwnd), "the About box to close", 20)
    finally:
        s.stop()
        if old.returncode == 0:
            value = old.stdout.decode().split("REG_SZ", 1)[1].strip()
            set_browser(value)
        else:
            reg("delete", r"HKCU\Software\Wine\WineBrowser", "/v", "Browsers", "/f")


def large_images_missing(p, dpi):
    """What of the images drawn on 32 pixels the tabs and action buttons do not show: the
    buttons' at (5, 3) grown by the ratio, the tabs' one after the other in the tab row."""
    shot = screenshot(f"pages_images_{dpi}.png")
    missing = []
    for name, index in BUTTON_IMAGES.items():
        c = p.ctl(ID[name])
        x, y = c.left + int(5 * dpi / 96 + 0.5), c.top + int(3 * dpi / 96 + 0.5)
        if not shows_image(shot, x, y, index, 32):
            missing.append(f"{name}: image {index} not at ({x}, {y})")
    tabs = p.ctl(ID["IDC_TABS"])
    left = tabs.left
    for tab, index in enumerate(TAB_IMAGES):
        at = find_image(shot, index, (left, tabs.top, tabs.right, tabs.top + 64), 32)
        if not at:
            missing.append(f"tab {tab}: image {index} not right of x {left}")
            break
        left = at[0] + 32
    return missing


def margins_layout(p, dpi):
    """The layout of the Print page's margins dialog, once its captions are seen drawn whole in
    the font's glyphs of `dpi` (above 96: at 9 points they sit near the checker's threshold);
    the dialog is closed again with Cancel. It needs no printer."""
    p.click(ID["IDC_PRINT_MARGINS"])
    dialog = bench.wait_top(title="页边空白", cls="#32770")
    shot = bench.display_at_rest(f"pages_margins_{dpi}.png")
    if dpi > 96:
        check_glyphs(shot, dialog, [(IDOK, "确定", False), (IDCANCEL, "取消", False),
                                    (ID["IDC_MARGIN_TOP_UNIT"], "厘米", True)], dpi)
    places = bench.layout(dialog)
    cancel = bench.control(dialog.hwnd, IDCANCEL)
    bench.click((cancel.left + cancel.right) // 2, (cancel.top + cancel.bottom) // 2)
    bench.wait_until(lambda: not window_alive(dialog.hwnd), "the margins dialog to close", 20)
    return places


def pages_at_high_dpi():
    """At 144 and 192 dots per inch every page of the main window, the Print page's margins
    dialog and the About box are laid out as at 96, grown by the ratio: the About box's link
    too, whose font is not given in dialog units. The tabs and action buttons show the images
    drawn on 32 pixels, pixel for pixel as the bitmap holds them; captions of the Actions page,
    the margins dialog and the About box are drawn whole in the font's glyphs of that size,
    and the About box shows the icon's image of the large icon size."""
    layouts = {}
    for dpi in (96, 144, 192):
        with bench.log_pixels(dpi):
            s = Scrivel(f"pages_dpi{dpi}")
            try:
                s.start(visible=True)
                p = Pages(s)
                for tab in range(6):
                    s.post(WM_SHOWPAGE, 0, tab)
                    bench.wait_until(lambda: p.tab() == tab and bench.layout(p.window) == bench.layout(p.window),
                                     f"tab {tab} laid out", 20)
                    layouts[dpi, tab] = bench.layout(p.window)
                    if dpi > 96 and tab == 0:
                        try:
                            bench.wait_until(lambda: not large_images_missing(p, dpi),
                                             f"the 32-pixel images at {dpi} dpi", 20)
                        except TimeoutError:
                            check(False, "; ".join(large_images_missing(p, dpi)))
                        check_glyphs(bench.screenshot(f"pages_glyphs_{dpi}.png"), p.window,
                                     [("尺寸:", "尺寸:", True), ("颜色模式:", "颜色模式:", True),
                                      (ID["IDC_AUTO_TRIM"], "自动修剪", False)], dpi)
                layouts[dpi, "margins"] = margins_layout(p, dpi)  # from the last page, Print
                p.click(ID["IDC_ABOUT"])
                about = bench.wait_until(lambda: next((w for w, cls, t in bench.top_windows()
                                                       if t == "关于 Scrivel Pro" and w.visible), None),
                                         "the About box", 30)
                layouts[dpi, "about"] = bench.layout(about)
                shot = bench.screenshot(f"pages_about_{dpi}.png")
                check_glyphs(shot, about, [(IDOK, "确定", False)], dpi)
                size = 32 * dpi // 96
                check(bench.find_icon(shot, ICON, size, (about.left, about.top, about.right, about.bottom)),
                      f"{dpi} dpi: the About box does not show the {size}-pixel icon")
                bench.close(about.hwnd)
                bench.wait_until(lambda: not window_alive(about.hwnd), "the About box to close", 20)
            finally:
                s.stop()
    for dpi in (144, 192):
        for page in list(range(6)) + ["margins", "about"]:
            bench.check_scaled(f"{dpi} dpi, page {page}", layouts[dpi, page], layouts[96, page], dpi / 96)


def new_button_on_tabs():
    """Button 1002 on the Save tab runs Save As through the Actions page; its caption follows
    the tab."""
    s = Scrivel("newbutton", CaptureMode=2, DefaultAction=0)
    try:
        s.start("-m")
        bench.deactivate()
        bench.key("Print")
        p = Pages(s)  # no default action: the window opens with the picture
        p.show(TAB_SAVE)
        check(p.ctl(ID["IDC_NEW"]).text == "保存(&S)", f"caption {p.ctl(ID['IDC_NEW']).text!r}")
        p.click(ID["IDC_NEW"])
        dialog = open_dialog()
        bench.type_into(dialog, windows_path(s.shot("by_button.png")))
        bench.key("Return")
        bench.wait_file(s.shot("by_button.png"))
        p.show(TAB_CAPTURE)
        check(p.ctl(ID["IDC_NEW"]).text == "新建(&N)", "the caption did not follow the tab")
    finally:
        s.stop()


CASES = {f.__name__: f for f in (minutes_field, capture_enabling, units_and_monitor_size, jpeg_quality, settings_take_effect,
                                  screenshots, about_link, pages_at_high_dpi, new_button_on_tabs)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
