"""Scrivel's Adjust dialog and the Actions page's preview on the Wine bench, driven by real mouse
drags, wheel turns and keys over captures of windows of known colours (colour_swatch's blocks
and bars), checked against the pictures by screenshots and by decoding the saved files.
usage: adjust_test.py CASE"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scrivel_bench import (  # noqa: E402
    IDS, SETTINGS_KEY, Scrivel, bench, check, overlay, reg, screenshot)
from capture_test import message_box, to_mode  # noqa: E402
from pages_test import check_glyphs  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
import glyphs  # noqa: E402

SWATCH = bench.tool("tests", "capture", "colour_swatch.exe")
TITLE = "调整图像属性"
ZOOMS = [0.25, 0.5, 1, 2, 4, 8, 16]
# The dialog's own buttons carry the standard Windows identifiers.
BUTTONS = {"IDOK": 1, "IDCANCEL": 2}
ADJUST_ACTION = 256 + 6  # the default action on, action 6
# The blocks window and the rectangle captured around it, 20 pixels of desktop on each side.
BLOCKS = (300, 200, 200, 150)
AROUND_BLOCKS = (280, 180, 519, 369)


def start_probe(layout, left, top, width, height):
    proc, window = bench.start_shown(SWATCH, layout, str(left), str(top), str(width), str(height),
                                     found=lambda: bench.top_window("colour swatch"),
                                     what="the colour swatch")
    bench.display_at_rest(f"adjust_{layout}.png")
    return proc, window


def stop_probe(proc, window):
    bench.close(window.hwnd)
    bench.wait_exit(proc, 20)


def capture_rectangle(corners, letter=None):
    """A rectangle capture by Print Screen and a drag between two inclusive corners, with an
    action letter typed during the selection if given; returns the display as it was, cropped
    to the rectangle."""
    before = screenshot("adjust_before.png")
    bench.key("Print")
    overlay()
    if letter:
        bench.type_text(letter)
    bench.drag(*corners)
    left, top, right, bottom = corners
    return before.crop((left, top, right + 1, bottom + 1))


class Dialog:
    """The open Adjust dialog."""

    def __init__(self, timeout=30):
        self.window = bench.wait_top(title=TITLE, timeout=timeout)
        self.hwnd = self.window.hwnd

    def control(self, name):
        return bench.control(self.hwnd, BUTTONS[name] if name in BUTTONS else IDS[name])

    def text(self, name):
        return self.control(name).text

    def wait_text(self, name, text, timeout=20):
        seen = []

        def reads():
            seen.append(self.text(name))
            return seen[-1] == text
        try:
            bench.wait_until(reads, f"{name} reading {text!r}", timeout)
        except TimeoutError as error:
            raise TimeoutError(f"{error}; it reads {seen[-1]!r}") from None

    def click(self, name):
        c = self.control(name)
        bench.click((c.left + c.right) // 2, (c.top + c.bottom) // 2)

    def zoom(self):
        return float(self.text("IDC_ZOOM_GROUP").split()[0]) / 100

    def view(self):
        """The view's client area: screen left, top, width, height."""
        view = self.control("IDC_ADJUST_VIEW")
        return tuple(int(v) for v in bench.wintool("client", view.hwnd)[1].split())

    def place(self, picture_size, zoom):
        """Where a picture that fits lies in the view (scrolled to 0): screen left, top and its
        drawn width and height."""
        left, top, width, height = self.view()
        spans = []
        for size, view in zip(picture_size, (width - 4, height - 4)):
            dest = int(zoom * size)
            spans.append((dest, 2 if zoom * size >= view else int((view - dest) * 0.5)))
        (dw, ox), (dh, oy) = spans
        return left + ox, top + oy, dw, dh

    def gone(self):
        bench.wait_until(lambda: self.now() is None, "the Adjust dialog closed", 20)

    def now(self):
        """The dialog's window as it is now, or None once it has closed."""
        return next((w for w, cls, title in bench.top_windows() if title == TITLE and w.visible), None)

    def wait_size(self, test, what):
        return bench.wait_until(lambda: (lambda w: w and test(w.right - w.left, w.bottom - w.top) and w)(self.now()),
                                what, 20)


def fit_step(picture_size, view_size):
    """The zoom step the dialog must choose: the largest fitting one from the smallest up."""
    step = 0
    for i, zoom in enumerate(ZOOMS):
        if picture_size[0] * zoom > view_size[0] or picture_size[1] * zoom > view_size[1]:
            break
        step = i
    return step


def check_view(dialog, picture, zoom, name):
    """The view shows `picture` (which fits) at `zoom`: pixel for pixel at a whole zoom, and at
    a fraction each view pixel is one of the picture pixels it stands for."""
    shot = Image.open(bench.display_at_rest(f"{name}.png")).convert("RGB")
    left, top, dw, dh = dialog.place(picture.size, zoom)
    check((dw, dh) == (int(zoom * picture.width), int(zoom * picture.height)), f"{name}: drawn {dw} x {dh}")
    shown = shot.crop((left, top, left + dw, top + dh))
    if zoom >= 1:
        same_pixels_image(shown, picture.resize((dw, dh), Image.NEAREST), name)
    else:
        want, got = picture.load(), shown.load()
        step = int(1 / zoom)
        for y in range(dh):
            for x in range(dw):
                near = {want[min(sx, picture.width - 1), min(sy, picture.height - 1)]
                        for sx in range(max(x * step - 1, 0), x * step + step + 1)
                        for sy in range(max(y * step - 1, 0), y * step + step + 1)}
                check(got[x, y] in near, f"{name}: view pixel {x},{y} is {got[x, y]}, not of the picture")
    # The crop lines, dotted blue, lie just outside the picture while the crop is all of it.
    blue = [shot.getpixel((left - 1, y)) for y in range(top, top + dh)]
    check(blue.count((0, 0, 255)) >= dh // 4, f"{name}: no dotted crop line left of the picture")
    return left, top


def same_pixels_image(got, expected, what):
    from PIL import ImageChops
    box = ImageChops.difference(got, expected).getbbox()
    check(box is None, f"{what}: pixels differ within {box}")


def saved_after_button(s, name):
    """Clicks the Actions page's "保存(&S)" and returns the decoded file of the series."""
    window = s.main_window(visible=True)
    button = bench.control(window.hwnd, IDS["IDC_SAVE_NEXT"])
    bench.click((button.left + button.right) // 2, (button.top + button.bottom) // 2)
    path = bench.wait_file(s.shot(name))
    return Image.open(path).convert("RGB")


def select_mode(dialog, mode):
    """Picks colour mode `mode` (1..6) in the dialog's list with the keyboard."""
    dialog.click("IDC_ADJUST_MODE")
    bench.key("Home", *["Down"] * (mode - 1), "Return")
    bench.wait_until(lambda: bench.wintool("send", dialog.control("IDC_ADJUST_MODE").hwnd, "0x147", "0", "0")[1]
                     .strip() == str(mode - 1), f"colour mode {mode} chosen")


def view_zoom_wheel_preview():
    """Default action d over the blocks window: the dialog opens at the zoom that fits, shows the
    picture pixel for pixel, zooms out and in by the wheel; Print Screen meanwhile captures
    nothing. Cancel shows the Actions tab, whose preview holds the picture scaled to fit."""
    proc, probe = start_probe("blocks", *BLOCKS)
    s = Scrivel("adjust_view", CaptureMode=0, DefaultAction=ADJUST_ACTION, DefaultColorMode=6)
    try:
        s.start("-m")
        bench.deactivate()
        picture = capture_rectangle(AROUND_BLOCKS)
        dialog = Dialog()
        check(dialog.text("IDC_SIZE_LABEL") == "240 x 190", f"size label {dialog.text('IDC_SIZE_LABEL')!r}")
        _, _, vw, vh = dialog.view()
        step = fit_step(picture.size, (vw - 4, vh - 4))
        dialog.wait_text("IDC_ZOOM_GROUP", "%.0f %%" % (ZOOMS[step] * 100))
        check_view(dialog, picture, ZOOMS[step], "adjust_fit")
        left, top, w, h = dialog.view()
        bench.xdotool("mousemove", "--sync", str(left + w // 2), str(top + h // 2))
        bench.xdotool("click", "4")  # away from the user: out
        dialog.wait_text("IDC_ZOOM_GROUP", "%.0f %%" % (ZOOMS[step - 1] * 100))
        check_view(dialog, picture, ZOOMS[step - 1], "adjust_out")
        bench.key("Print")  # released while the dialog is open
        bench.xdotool("click", "5", "click", "5")  # toward the user: in, twice
        dialog.wait_text("IDC_ZOOM_GROUP", "%.0f %%" % (ZOOMS[step + 1] * 100))
        check(bench.find_window("-", "ScrivelProCaptureWnd") is None, "Print Screen started a capture")
        # Panned with the right button: the mouse 40 and 20 pixels left and up scrolls the
        # picture by 40 / zoom and 20 / zoom picture pixels the other way.
        zoom = dialog.zoom()
        before = Image.open(bench.display_at_rest("adjust_pan_before.png")).convert("RGB")
        cx, cy = left + w // 2, top + h // 2
        bench.xdotool("mousemove", "--sync", str(cx), str(cy), "mousedown", "3")
        bench.xdotool("mousemove", "--sync", str(cx - 20), str(cy - 10))
        bench.xdotool("mousemove", "--sync", str(cx - 40), str(cy - 20), "mouseup", "3")
        after = Image.open(bench.display_at_rest("adjust_pan_after.png")).convert("RGB")
        dx, dy = int(40 / zoom) * zoom, int(20 / zoom) * zoom
        inner = (left + 10, top + 10, left + w - 60, top + h - 40)  # clear of the crop lines
        moved = after.crop(inner)
        same_pixels_image(moved, before.crop((inner[0] + dx, inner[1] + dy, inner[2] + dx, inner[3] + dy)),
                          "the view after panning")
        bench.key("Escape")
        dialog.gone()
        window = s.main_window(visible=True)
        bench.wait_until(lambda: s.page() == 0, "the Actions tab", 20)
        check(bench.control(window.hwnd, IDS["IDC_SIZE_LABEL"]).text == "240 x 190", "the picture changed")
        stop_probe(proc, probe)
        proc = None
        preview = bench.control(window.hwnd, IDS["IDC_PREVIEW"])
        shot = Image.open(bench.display_at_rest("adjust_preview.png")).convert("RGB")
        box_w, box_h = preview.right - preview.left, preview.bottom - preview.top
        # 240 x 190 is relatively taller than the box: it fills the height, centred across.
        pw, ph = (240 * box_h // 190, box_h) if 190 * box_w > 240 * box_h else (box_w, 190 * box_w // 240)
        px, py = preview.left + (box_w - pw) // 2, preview.top + (box_h - ph) // 2
        face = shot.getpixel((preview.left, preview.top))
        check(face == shot.getpixel((preview.right - 1, preview.bottom - 1)), "the preview's edges differ")
        inner = shot.crop((px + 2, py + 2, px + pw - 2, py + ph - 2))
        check(face not in inner.getdata(), "the preview leaves button face inside the picture")
        # The block at the picture's centre, scaled, is at the preview's centre.
        centre = picture.getpixel((120, 95))
        check(shot.getpixel((px + pw // 2, py + ph // 2)) == centre or
              shot.getpixel((px + pw // 2 - 1, py + ph // 2 - 1)) == centre, "the preview's centre")
    finally:
        if proc:
            stop_probe(proc, probe)
        s.stop()


def crop_lines_mode_ok():
    """The letter d typed during the selection opens the dialog instead of the default action
    (saving into the series). The right crop line dragged in, the left one dragged past it
    (they swap roles and the crop stays the span between them), the colour mode set to grey,
    OK: the next save writes exactly that part of the capture in grey, as the series' first
    file."""
    proc, probe = start_probe("blocks", *BLOCKS)
    s = Scrivel("adjust_lines", CaptureMode=0, DefaultAction=256 + 5, DefaultColorMode=6)
    try:
        s.start("-m")
        bench.deactivate()
        picture = capture_rectangle(AROUND_BLOCKS, letter="d")
        dialog = Dialog()
        zoom = dialog.zoom()
        left, top, dw, dh = dialog.place(picture.size, zoom)
        middle = top + dh // 2
        bench.display_at_rest("adjust_lines_open.png")
        # The right line lies at the picture's right edge; dragged to picture column 120.
        bench.drag(left + dw, middle, left + int(120 * zoom), middle)
        dialog.wait_text("IDC_SIZE_LABEL", "120 x 190")
        # The left line (one pixel before the picture) dragged past the right one to 180.
        bench.drag(left - 1, middle + 10, left + int(180 * zoom) - 1, middle + 10)
        dialog.wait_text("IDC_SIZE_LABEL", "60 x 190")
        # The bottom line up to row 150.
        bench.drag(left + int(150 * zoom), top + dh, left + int(150 * zoom), top + int(150 * zoom))
        dialog.wait_text("IDC_SIZE_LABEL", "60 x 150")
        shot = Image.open(bench.display_at_rest("adjust_lines_moved.png")).convert("RGB")
        # The lines moved without a repaint: the picture between them is intact.
        inner = shot.crop((left + int(121 * zoom), top + 1, left + int(179 * zoom), top + int(149 * zoom)))
        expected = picture.crop((121, 1, 179, 149)).resize(inner.size, Image.NEAREST) if zoom >= 1 else None
        if expected:
            same_pixels_image(inner, expected, "the picture between the moved lines")
        select_mode(dialog, 3)
        bench.key("Return")  # the default button: OK
        dialog.gone()
        saved = saved_after_button(s, "screen0001.png")
        same_pixels_image(saved, to_mode(picture.crop((120, 0, 180, 150)), 3), "the saved crop")
        check(s.files() == ["screen0001.png"], f"the default action also ran: {s.files()}")
        window = s.main_window(visible=True)
        check(bench.control(window.hwnd, IDS["IDC_COLOUR_MODE_LABEL"]).text == "灰度 (256 阶, 8 位)",
              "the Actions tab's colour mode")
        stop_probe(proc, probe)
        proc = None
    finally:
        if proc:
            stop_probe(proc, probe)
        s.stop()


def rectangle_original_cancel():
    """From the Actions tab's "调整(&D)": a rectangle drawn with the mouse whose first release lies
    on the anchor's row is ignored (the band follows on), the next click ends it; two crops, then
    "最初的(&O)" gives back the whole capture. A mode change and Cancel leave the picture as it
    was; a mode change and OK leave it pending, so that Print Screen asks message 13."""
    proc, probe = start_probe("blocks", *BLOCKS)
    s = Scrivel("adjust_rect", CaptureMode=0, DefaultAction=0, DefaultColorMode=6)
    try:
        s.start("-m")
        bench.deactivate()
        picture = capture_rectangle(AROUND_BLOCKS)
        window = s.main_window(visible=True)
        stop_probe(proc, probe)
        proc = None
        adjust = bench.control(window.hwnd, IDS["IDC_ADJUST"])
        bench.click((adjust.left + adjust.right) // 2, (adjust.top + adjust.bottom) // 2)
        dialog = Dialog()
        zoom = dialog.zoom()
        left, top, dw, dh = dialog.place(picture.size, zoom)

        def at(px, py):
            return str(left + int(px * zoom)), str(top + int(py * zoom))
        bench.xdotool("mousemove", "--sync", *at(40, 30), "mousedown", "1")
        bench.xdotool("mousemove", "--sync", *at(100, 30), "mouseup", "1")
        dialog.wait_text("IDC_SIZE_LABEL", "60 x 0")
        bench.xdotool("mousemove", "--sync", *at(140, 110))
        dialog.wait_text("IDC_SIZE_LABEL", "100 x 80")  # the band still follows
        bench.xdotool("click", "1")  # a press while drawing ends the rectangle
        _, _, vw, vh = dialog.view()
        dialog.wait_text("IDC_ZOOM_GROUP", "%.0f %%" % (ZOOMS[fit_step((100, 80), (vw - 4, vh - 4))] * 100))
        dialog.click("IDC_CROP")
        dialog.wait_text("IDC_SIZE_LABEL", "100 x 80")
        check(bench.control(window.hwnd, IDS["IDC_SIZE_LABEL"]).text == "100 x 80", "the picture behind")
        zoom = dialog.zoom()
        left, top, dw, dh = dialog.place((100, 80), zoom)
        bench.xdotool("mousemove", "--sync", *at(10, 10), "mousedown", "1")
        bench.xdotool("mousemove", "--sync", *at(50, 40), "mouseup", "1")
        dialog.wait_text("IDC_SIZE_LABEL", "40 x 30")
        dialog.click("IDC_CROP")
        bench.wait_until(lambda: bench.control(window.hwnd, IDS["IDC_SIZE_LABEL"]).text == "40 x 30",
                         "the second crop")
        dialog.click("IDC_ORIGINAL")
        dialog.wait_text("IDC_SIZE_LABEL", "240 x 190")
        select_mode(dialog, 1)
        bench.wait_until(lambda: bench.control(window.hwnd, IDS["IDC_COLOUR_MODE_LABEL"]).text ==
                         "黑和白 (1 位)", "the picture rebuilt in black and white")
        dialog.click("IDCANCEL")
        dialog.gone()
        check(bench.control(window.hwnd, IDS["IDC_COLOUR_MODE_LABEL"]).text == "真彩色 (24 位)",
              "Cancel kept the changed mode")
        saved = saved_after_button(s, "screen0001.png")
        same_pixels_image(saved, picture, "the picture after Cancel")

        bench.click((adjust.left + adjust.right) // 2, (adjust.top + adjust.bottom) // 2)
        dialog = Dialog()
        # Escape while a rectangle is being drawn ends the rectangle, not the dialog.
        left, top, dw, dh = dialog.place(picture.size, dialog.zoom())
        bench.xdotool("mousemove", "--sync", str(left + 30), str(top + 30), "mousedown", "1")
        bench.xdotool("mousemove", "--sync", str(left + 90), str(top + 30), "mouseup", "1")
        dialog.wait_text("IDC_SIZE_LABEL", "%d x 0" % round(60 / dialog.zoom()))
        bench.key("Escape")
        dialog.wait_text("IDC_SIZE_LABEL", "240 x 190")
        select_mode(dialog, 3)
        dialog.click("IDOK")
        dialog.gone()
        bench.key("Print")
        box = message_box("抓取缓冲器中的图像将丢失!")
        bench.close(box.hwnd)  # Cancel: no capture, the picture stays
        s.settle(2)  # there and back: the Actions tab again
        check(bench.find_window("-", "ScrivelProCaptureWnd") is None, "a capture started")
        saved = saved_after_button(s, "screen0002.png")
        same_pixels_image(saved, to_mode(picture, 3), "the picture kept in grey")
    finally:
        if proc:
            stop_probe(proc, probe)
        s.stop()


def auto_trim():
    """"自动修剪" on the Actions tab: a window captured with a margin of uniform desktop is trimmed
    to exactly the window (OK, saved); a window whose border is mostly blue under a red top bar
    is trimmed against blue; a piece of bare desktop is left whole."""
    proc, probe = start_probe("blocks", *BLOCKS)
    s = Scrivel("adjust_trim", CaptureMode=0, DefaultAction=0, DefaultColorMode=6)
    try:
        s.start("-m")
        bench.deactivate()
        picture = capture_rectangle(AROUND_BLOCKS)
        window = s.main_window(visible=True)
        trim = bench.control(window.hwnd, IDS["IDC_AUTO_TRIM"])
        bench.click((trim.left + trim.right) // 2, (trim.top + trim.bottom) // 2)
        dialog = Dialog()
        dialog.wait_text("IDC_SIZE_LABEL", "200 x 150")
        dialog.click("IDOK")
        dialog.gone()
        saved = saved_after_button(s, "screen0001.png")
        same_pixels_image(saved, picture.crop((20, 20, 220, 170)), "the trimmed window")
        stop_probe(proc, probe)
        proc, probe = start_probe("bars", 600, 100, 200, 150)
        picture = capture_rectangle((600, 100, 799, 249))
        s.main_window(visible=True)
        bench.click((trim.left + trim.right) // 2, (trim.top + trim.bottom) // 2)
        dialog = Dialog()
        # Blue all round but the red top rows: the bottom goes up to the yellow block.
        dialog.wait_text("IDC_SIZE_LABEL", "200 x 112")
        dialog.click("IDCANCEL")
        dialog.gone()
        stop_probe(proc, probe)
        proc = None
        capture_rectangle((40, 400, 139, 479))
        s.main_window(visible=True)
        bench.click((trim.left + trim.right) // 2, (trim.top + trim.bottom) // 2)
        dialog = Dialog()
        dialog.wait_text("IDC_SIZE_LABEL", "100 x 80")
        dialog.click("IDCANCEL")
        dialog.gone()
    finally:
        if proc:
            stop_probe(proc, probe)
        s.stop()


def scroll_bars_edge_drag():
    """A double click on the Actions tab's preview opens the dialog. Zoomed in, the horizontal
    scroll bar's arrow scrolls by one picture pixel and its trough by a view's width; each thumb
    dragged to its start scrolls to 0. A rectangle drawn from the view out past its right and
    bottom edges, the mouse held there, scrolls the view on the timer until the rectangle
    reaches the picture's corner."""
    proc, probe = start_probe("blocks", *BLOCKS)
    s = Scrivel("adjust_scroll", CaptureMode=0, DefaultAction=0, DefaultColorMode=6)
    try:
        s.start("-m")
        bench.deactivate()
        picture = capture_rectangle(AROUND_BLOCKS)
        window = s.main_window(visible=True)
        stop_probe(proc, probe)
        proc = None
        preview = bench.control(window.hwnd, IDS["IDC_PREVIEW"])
        bench.xdotool("mousemove", "--sync", str((preview.left + preview.right) // 2),
                      str((preview.top + preview.bottom) // 2))
        bench.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        dialog = Dialog()
        left, top, w, h = dialog.view()
        view_w, view_h = w - 4, h - 4
        step = ZOOMS.index(dialog.zoom())
        while ZOOMS[step] * picture.height < 2 * view_h:
            step += 1
            bench.xdotool("mousemove", "--sync", str(left + w // 2), str(top + h // 2), "click", "5")
            dialog.wait_text("IDC_ZOOM_GROUP", "%.0f %%" % (ZOOMS[step] * 100))
        zoom = ZOOMS[step]
        limit_x = int(picture.width - view_w / zoom + 1)
        limit_y = int(picture.height - view_h / zoom + 1)
        start_x = min(max(picture.width // 2 - int(view_w / zoom * 0.5), 0), limit_x)
        start_y = min(max(picture.height // 2 - int(view_h / zoom * 0.5), 0), limit_y)
        columns, rows = (view_w - 4) // zoom, (view_h - 4) // zoom

        def shows(sx, sy):
            """The view shows the picture from pixel (sx, sy) at its top-left corner."""
            shot = screenshot("adjust_scroll.png").convert("RGB")
            shown = shot.crop((left + 2, top + 2, left + 2 + columns * zoom, top + 2 + rows * zoom))
            want = picture.crop((sx, sy, sx + columns, sy + rows)).resize(shown.size, Image.NEAREST)
            return ImageChops.difference(shown, want).getbbox() is None

        def wait_shows(sx, sy, what):
            bench.wait_until(lambda: shows(sx, sy), f"{what}: the view scrolled to {sx}, {sy}", 20)
        wait_shows(start_x, start_y, "zoomed in")

        view = dialog.control("IDC_ADJUST_VIEW")
        bar = view.bottom - 2 - (top + h)  # the scroll bars' breadth, inside a 1-pixel border
        across_y = top + h + bar // 2
        bench.click(left + w - bar // 2, across_y)
        wait_shows(start_x + 1, start_y, "the right arrow")
        bench.click(left + w - bar - 3, across_y)
        page_x = min(start_x + 1 + int(view_w / zoom), limit_x)
        wait_shows(page_x, start_y, "the trough right of the thumb")

        def thumb_middle(length, page, size, pos):
            """Where a scroll bar of `length` pixels between its arrows draws its thumb's middle."""
            thumb = max(length * page // (size + 1), 6)
            return bar + (length - thumb) * pos // (size - page + 1) + thumb // 2
        page_w, page_h = int(view_w / zoom + 1), int(view_h / zoom + 1)
        x = left + thumb_middle(w - 2 * bar, page_w, picture.width, page_x)
        bench.drag(x, across_y, left, across_y)
        wait_shows(0, start_y, "the horizontal thumb dragged to its start")
        down_x = left + w + bar // 2
        y = top + thumb_middle(h - 2 * bar, page_h, picture.height, start_y)
        bench.drag(down_x, y, down_x, top)
        wait_shows(0, 0, "the vertical thumb dragged to its start")

        # From picture pixel (10, 10) out past the corner: only scrolling lets the band reach
        # the picture's far corner.
        bench.xdotool("mousemove", "--sync", str(left + 2 + 10 * zoom), str(top + 2 + 10 * zoom),
                      "mousedown", "1")
        bench.xdotool("mousemove", "--sync", str(left + w // 2), str(top + h // 2))
        bench.xdotool("mousemove", "--sync", str(left + w + 30), str(top + h + 30))
        size = f"{picture.width - 10} x {picture.height - 10}"
        try:
            dialog.wait_text("IDC_SIZE_LABEL", size)
        finally:
            bench.xdotool("mouseup", "1")
        # Zoomed to fit, the whole picture shows with the crop lines around the kept part.
        bench.wait_until(lambda: dialog.zoom() < zoom, "the crop zoomed to fit", 20)
        check(dialog.text("IDC_SIZE_LABEL") == size, f"crop {dialog.text('IDC_SIZE_LABEL')!r}")
        zoom = dialog.zoom()
        x, y, dw, dh = dialog.place(picture.size, zoom)
        kept = Image.open(bench.display_at_rest("adjust_edge_crop.png")).convert("RGB").crop((x + int(10 * zoom), y + int(10 * zoom), x + dw, y + dh))
        same_pixels_image(kept, picture.crop((10, 10, picture.width, picture.height)).resize(kept.size, Image.NEAREST),
                          "the kept part between the crop lines")
        bench.key("Escape")
        dialog.gone()
    finally:
        if proc:
            stop_probe(proc, probe)
        s.stop()


def stored(name):
    out = reg("query", SETTINGS_KEY, "/v", name).stdout.decode("utf-8", "replace")
    for line in out.splitlines():
        parts = line.split()
        if parts and parts[0] == name:
            return int(parts[-1], 0)
    return None


def double_click_title(window):
    bench.focus_desktop()
    bench.xdotool("mousemove", "--sync", str((window.left + window.right) // 2), str(max(window.top, 0) + 8))
    bench.xdotool("click", "--repeat", "2", "--delay", "80", "1")


def resize_maximise():
    """The dialog opens at the stored 440 x 320; a drag at its bottom-right corner grows it,
    the buttons keep their distance from the right edge and the view fills the rest; maximised
    and restored it keeps the restored size, which is stored; closed maximised, it stores the
    maximised flag."""
    s = Scrivel("adjust_size", CaptureMode=2, DefaultAction=ADJUST_ACTION, DefaultColorMode=6)
    try:
        s.start("-m")
        # Before any capture the preview says so.
        window = s.show_page(0)
        preview = bench.control(window.hwnd, IDS["IDC_PREVIEW"])
        shot = bench.display_at_rest("adjust_no_picture.png")
        ok, detail = glyphs.check_text(shot, (preview.left, preview.top, preview.right, preview.bottom), "没有图像")
        check(ok, f"the empty preview: {detail}")
        s.hide()
        bench.deactivate()
        bench.key("Print")
        dialog = Dialog()
        w = dialog.window
        check((w.right - w.left, w.bottom - w.top) == (440, 320), f"opened at {w}")
        ok = dialog.control("IDOK")
        view = dialog.control("IDC_ADJUST_VIEW")
        # Within 15 pixels of the corner, inside the client area, the mouse sizes the dialog.
        bench.xdotool("mousemove", "--sync", str(w.right - 12), str(w.bottom - 12), "mousedown", "1")
        bench.xdotool("mousemove", "--sync", str(w.right + 30), str(w.bottom + 20))
        bench.xdotool("mousemove", "--sync", str(w.right + 48), str(w.bottom + 28), "mouseup", "1")
        grown = dialog.wait_size(lambda w, h: (w, h) == (500, 360), "the dialog grown to 500 x 360")
        ok2, view2 = dialog.control("IDOK"), dialog.control("IDC_ADJUST_VIEW")
        check(grown.right - ok2.left == w.right - ok.left, "OK moved off its distance from the right edge")
        check((view2.right - view2.left, view2.bottom - view2.top) ==
              (view.right - view.left + 60, view.bottom - view.top + 40), "the view did not fill the dialog")
        double_click_title(grown)  # maximised
        top = dialog.wait_size(lambda w, h: w > 900, "the dialog maximised")
        double_click_title(top)  # restored
        dialog.wait_size(lambda w, h: (w, h) == (500, 360), "the dialog restored")
        dialog.click("IDOK")
        dialog.gone()
        s.hide()
        check((stored("AdjustWindowWidth"), stored("AdjustWindowHeight"), stored("AdjustWindowMaximized")) ==
              (500, 360, 0), "stored size after restore")
        s.show_page(0)
        adjust = bench.control(s.window.hwnd, IDS["IDC_ADJUST"])
        bench.click((adjust.left + adjust.right) // 2, (adjust.top + adjust.bottom) // 2)
        dialog = Dialog()
        w = dialog.window
        check((w.right - w.left, w.bottom - w.top) == (500, 360), f"reopened at {w}")
        double_click_title(w)
        dialog.wait_size(lambda w, h: w > 900, "the dialog maximised")
        bench.key("Escape")
        dialog.gone()
        s.hide()
        check((stored("AdjustWindowWidth"), stored("AdjustWindowHeight"), stored("AdjustWindowMaximized")) ==
              (500, 360, 1), "stored after closing maximised")
    finally:
        s.stop()


def adjust_at_high_dpi():
    """At 144 and 192 dots per inch the dialog, opened at its stored size grown by the ratio,
    is laid out as at 96 grown by the ratio: the controls that keep their distance from the
    right edge and the view that fills the rest too. Its captions are drawn whole in the
    font's glyphs of that size."""
    layouts = {}
    for dpi in (96, 144, 192):
        size = (440 * dpi // 96, 320 * dpi // 96)
        with bench.log_pixels(dpi):
            s = Scrivel(f"adjust_dpi{dpi}", CaptureMode=2, DefaultAction=ADJUST_ACTION, DefaultColorMode=6)
            for name, value in zip(("AdjustWindowWidth", "AdjustWindowHeight"), size):
                reg("add", SETTINGS_KEY, "/v", name, "/t", "REG_DWORD", "/d", str(value), "/f")
            try:
                s.start("-m")
                bench.deactivate()
                bench.key("Print")
                dialog = Dialog()
                w = dialog.window
                check((w.right - w.left, w.bottom - w.top) == size, f"{dpi} dpi: opened at {w}, not {size}")
                shot = bench.display_at_rest(f"adjust_dpi{dpi}.png")
                if dpi > 96:  # 9-point glyphs sit near the checker's threshold
                    check_glyphs(shot, w, [(BUTTONS["IDOK"], "确定", False), (BUTTONS["IDCANCEL"], "取消", False),
                                           ("颜色模式:", "颜色模式:", True)], dpi)
                layouts[dpi] = bench.layout(w)
                dialog.click("IDCANCEL")
                dialog.gone()
            finally:
                s.stop()
    for dpi in (144, 192):
        bench.check_scaled(f"{dpi} dpi, the Adjust dialog", layouts[dpi], layouts[96], dpi / 96)


CASES = {f.__name__: f for f in (view_zoom_wheel_preview, crop_lines_mode_ok, rectangle_original_cancel,
                                  auto_trim, scroll_bars_edge_drag, resize_maximise, adjust_at_high_dpi)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
