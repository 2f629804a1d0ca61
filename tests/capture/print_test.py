"""Scrivel's printing on the Wine bench, onto real printers: a private CUPS (started and stopped by
each case) whose cups-pdf queues turn every printed page into a PDF file, which pdftoppm turns
back into pixels at the printer's resolution. The figures the layout is checked against come
from the device itself, read by a second program (printer_probe.exe).
usage: print_test.py CASE"""
import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from scrivel_bench import (  # noqa: E402
    IDS, SETTINGS_KEY, Scrivel, bench, check, overlay, reg, screenshot, start_helper,
    stop_helper, wait_overlay_gone)
import pages_test  # noqa: E402
from pages_test import Pages, answer, focused, send  # noqa: E402
from capture_test import message_box  # noqa: E402
from cups_bench import C_LOCALE, Cups, variant_ppd  # noqa: E402
from PIL import Image, ImageChops, ImageStat  # noqa: E402

PROBE = bench.tool("tests", "capture", "printer_probe.exe")
# Its hook library is loaded into the program under test: of the same build.
HOLD_PROBE = os.path.join(bench.BINARY_DIR, "tests", "capture", "print_hold_probe.exe")
SWATCH = bench.tool("tests", "capture", "colour_swatch.exe")
CUPS_DIR = os.path.join(bench.BINARY_DIR, "tests", "capture", "cups")
TAB_PRINT = 5
pages_test.PAGE_PROBES[TAB_PRINT] = IDS["IDC_PRINTER_LIST"]
LB_GETCURSEL = 0x188
EM_GETSEL = 0xB0
# cups-pdf as installed: A4 at 300 dpi, the whole sheet printable.
A4 = "ScvA4"
# Letter with unprintable borders: half an inch left and right, an inch top and bottom (the
# printable area 36 72 576 720 in points).
LETTER = "ScvLetter"
LETTER_PPD = {"page_size": "Letter", "imageable": ("Letter", "36 72 576 720")}
RENDER_DPI = 150
MONITOR_CM = (32.0, 24.0)  # monitor row 4 ("17 \"")
POSITIONS = [IDS[f"IDC_POSITION_{i}"] for i in range(9)]


class Printers:
    """The private CUPS with its queues, made before Scrivel starts (Wine reads the printers
    when a process starts); every Wine process of the case sees it."""

    def __init__(self, queues, default=A4):
        self.cups = Cups(CUPS_DIR).start()
        os.environ.update(self.cups.env())
        for name in queues:
            ppd = variant_ppd(os.path.join(CUPS_DIR, f"{name}.ppd"), **LETTER_PPD) if name == LETTER else None
            self.cups.add_queue(name, **({"ppd": ppd} if ppd else {}), default=name == default)

    def caps(self, name, landscape=False):
        """dpiX, dpiY, offsetX, offsetY, pageWidth, pageHeight of the printer's device."""
        done = subprocess.run([bench.WINE_RUN, PROBE, "caps", name, *(["landscape"] if landscape else [])],
                              capture_output=True, text=True, timeout=60)
        check(done.returncode == 0, f"no device context for {name}: {done.stderr[-300:]}")
        return tuple(int(v) for v in done.stdout.split())

    def wait_page(self, queue, count):
        """The queue's `count`-th PDF once it is complete: the queue has no job left and
        pdfinfo reads the file."""
        def complete():
            pdfs = self.cups.pdfs(queue)
            if len(pdfs) < count or self.cups.not_completed(queue):
                return None
            info = subprocess.run(["pdfinfo", pdfs[-1]], capture_output=True, text=True,
                                  env=dict(os.environ, **C_LOCALE))
            return info.returncode == 0 and pdfs[-1]
        path = bench.wait_until(complete, f"PDF {count} of {queue}", 60)
        check(len(self.cups.pdfs(queue)) == count, f"{queue} printed {self.cups.pdfs(queue)}")
        return path

    def stop(self):
        self.cups.stop()


class Page:
    """A printed page as pixels, rendered at RENDER_DPI; sizes and places are given in the
    printer's pixels (`dpi`)."""

    def __init__(self, pdf, dpi):
        base = pdf[:-4]
        subprocess.run(["pdftoppm", "-r", str(RENDER_DPI), "-png", "-singlefile", pdf, base],
                       check=True, timeout=120, env=dict(os.environ, **C_LOCALE))
        self.image = Image.open(base + ".png").convert("RGB")
        self.scale = RENDER_DPI / dpi
        self.size = tuple(v / self.scale for v in self.image.size)
        # One rendered pixel either way, and the cut of the printer's own pixels.
        self.tolerance = 1 / self.scale + 1

    def box(self):
        """Where the printed picture lies: everything that is not white paper."""
        white = Image.new("RGB", self.image.size, (255, 255, 255))
        found = ImageChops.difference(self.image, white).convert("L").point(
            lambda v: 255 if v > 24 else 0).getbbox()
        return found and tuple(v / self.scale for v in found)

    def pixels(self, box):
        return self.image.crop(tuple(round(v * self.scale) for v in box))


def page_size_points(pdf):
    """The page's width and height in points as it is seen, its rotation applied."""
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, env=dict(os.environ, **C_LOCALE)).stdout
    fields = {line.split(":")[0]: line.split(":", 1)[1].split() for line in out.splitlines() if ":" in line}
    width, height = float(fields["Page size"][0]), float(fields["Page size"][2])
    return (height, width) if int(fields.get("Page rot", ["0"])[0]) % 180 == 90 else (width, height)


def near(page, expected, what):
    box = page.box()
    check(box is not None, f"{what}: nothing printed")
    check(all(abs(a - b) <= page.tolerance for a, b in zip(box, expected)),
          f"{what}: the picture lies at {tuple(round(v, 1) for v in box)}, expected "
          f"{tuple(round(v, 1) for v in expected)}")
    return box


def same_picture(page, box, capture, what, size=(64, 48)):
    """The printed pixels, scaled down, against the capture scaled down alike."""
    printed = page.pixels(box).resize(size, Image.BOX)
    shown = capture.resize(size, Image.BOX)
    diff = ImageStat.Stat(ImageChops.difference(printed, shown)).mean
    check(max(diff) < 12, f"{what}: the printed pixels differ from the capture by {diff}")


def screen_size(picture, dpi_x, dpi_y, screen=(1024, 768)):
    return (picture[0] / screen[0] * MONITOR_CM[0] * dpi_x / 2.54,
            picture[1] / screen[1] * MONITOR_CM[1] * dpi_y / 2.54)


def margin_setting(name):
    """A margin as the registry holds it: a 4-byte float."""
    out = reg("query", SETTINGS_KEY, "/v", name).stdout.decode("utf-8", "replace").split()
    check(name in out and out[-2] == "REG_BINARY", f"{name} is not stored: {out}")
    return struct.unpack("<f", bytes.fromhex(out[-1]))[0]


def print_now(p):
    """The main window's button 1002, captioned for the Print tab."""
    button = p.ctl(IDS["IDC_NEW"])
    check(button.text == "打印(&P)", f"button 1002 reads {button.text!r} on the Print tab")
    p.click(IDS["IDC_NEW"])


def choose(p, control_id):
    p.click_left(control_id)
    bench.wait_until(lambda: p.checked(control_id), f"button {control_id} checked", 20)


def open_margins(p):
    p.click(IDS["IDC_PRINT_MARGINS"])
    return bench.wait_top(title="页边空白", cls="#32770")


def fill_margins(dialog, top, left, bottom, right):
    """Types the four margins into the open margins dialog and presses OK."""
    for control_id, value in ((IDS["IDC_MARGIN_TOP"], top), (IDS["IDC_MARGIN_LEFT"], left),
                              (IDS["IDC_MARGIN_BOTTOM"], bottom), (IDS["IDC_MARGIN_RIGHT"], right)):
        field = bench.control(dialog.hwnd, control_id)
        bench.click((field.left + field.right) // 2, (field.top + field.bottom) // 2)
        bench.wait_until(lambda: focused(dialog) == field.hwnd, f"the focus in {control_id}", 20)
        bench.key("End", "shift+Home")
        bench.type_text(value)
        bench.wait_until(lambda: bench.text(field.hwnd) == value, f"{value!r} typed", 20)
    ok = bench.control(dialog.hwnd, 1)
    bench.click((ok.left + ok.right) // 2, (ok.top + ok.bottom) // 2)


def whole_screen_print(s, printers, queue, count, name):
    """Print Screen with the default action print: the display before, the printed page."""
    s.start("-m")
    bench.deactivate()
    before = screenshot(f"{name}_screen.png")
    bench.key("Print")
    pdf = printers.wait_page(queue, count)
    return before, pdf


def screen_size_and_positions():
    """A 400 x 300 rectangle printed by the letter p at screen size, monitor row 4 (32 x 24 cm),
    on A4 at 300 dpi: 400 / 1024 * 32 cm by 300 / 768 * 24 cm at the top left, with the captured
    pixels. Then from the Print tab: position 4 centres it; margins typed into the margins
    dialog ("abc" refused with message 12) and position 8 put its right and bottom edges on
    the right and bottom margins."""
    printers = Printers([A4])
    swatch, window = start_helper(SWATCH, None, cls="ScvColourSwatch")
    s = Scrivel("print_positions", CaptureMode=0, DefaultAction=0, MonitorSize=4, PrintSize=0,
                PrintPosition=0, PrintNoClip=0, PrintLandscape=0, PrintMarginTop="0",
                PrintMarginLeft="0", PrintMarginBottom="0", PrintMarginRight="0")
    try:
        dpi_x, dpi_y, off_x, off_y, page_w, page_h = printers.caps(A4)
        s.start("-m")
        bench.deactivate()
        display = screenshot("print_positions_screen.png")
        bench.key("Print")
        overlay()
        bench.type_text("p")
        bench.drag(300, 200, 699, 499)
        pdf = printers.wait_page(A4, 1)
        wait_overlay_gone()
        captured = display.crop((300, 200, 700, 500))
        w, h = screen_size((400, 300), dpi_x, dpi_y)
        page = Page(pdf, dpi_x)
        check(all(abs(a - b) <= page.tolerance for a, b in zip(page.size, (page_w, page_h))),
              f"page of {page.size} pixels, the device has {page_w} x {page_h}")
        box = near(page, (off_x, off_y, off_x + w, off_y + h), "screen size at position 0")
        same_picture(page, box, captured, "screen size")

        s.show_page(0)
        p = Pages(s)
        p.show(TAB_PRINT)
        choose(p, POSITIONS[4])
        print_now(p)
        page = Page(printers.wait_page(A4, 2), dpi_x)
        x, y = (page_w - w) / 2, (page_h - h) / 2
        near(page, (x, y, x + w, y + h), "position 4")

        dialog = open_margins(p)
        fill_margins(dialog, "abc", "1.5", "3", "4")
        answer(message_box("无效数字: abc"))
        field = bench.control(dialog.hwnd, IDS["IDC_MARGIN_TOP"])
        check(focused(dialog) == field.hwnd, "the refused margin lost the focus")
        check(send(field.hwnd, EM_GETSEL) == 3 << 16, "the refused margin is not selected")
        fill_margins(dialog, "2", "1.5", "3", "4")
        bench.wait_gone("页边空白", "#32770", 20)
        choose(p, POSITIONS[8])
        print_now(p)
        page = Page(printers.wait_page(A4, 3), dpi_x)
        right, bottom = page_w - 4 * dpi_x / 2.54, page_h - 3 * dpi_y / 2.54
        near(page, (right - w, bottom - h, right, bottom), "position 8 inside the margins")
    finally:
        s.stop()
        stop_helper(swatch, window)
        printers.stop()


def cancel_dialog(timeout=30):
    """The visible print cancel dialog."""
    def shown():
        for w, cls, title in bench.top_windows():
            if title == "Scrivel Pro" and w.visible and cls == "#32770" and any(
                    c.text == "正进行打印. 按取消按钮中止." for c in bench.children(w.hwnd)):
                return w
        return None
    return bench.wait_until(shown, "the cancel dialog", timeout)


def jobs(printers, queue=A4):
    """Every job the queue has seen, completed ones included."""
    return printers.cups.tool("lpstat", "-W", "all", "-o", queue).stdout.strip().splitlines()


def cancel_and_removed_printer():
    """"取消" in the cancel dialog stops the job: no page is printed and no job reaches the
    queue, while the next print from the Actions page's button prints one page. A hook of the
    test holds the dialog still until the click has arrived, as a slow printer would. Then the
    printer is removed from CUPS: printing on it shows message 8."""
    printers = Printers([A4])
    s = Scrivel("print_cancel", CaptureMode=2, DefaultAction=0, MonitorSize=4, PrintSize=1)
    hold = bench.start(HOLD_PROBE, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        check(hold.stdout.readline().strip() == "hooked", "the hold probe could not set its hook")
        s.start("-m")
        bench.deactivate()
        bench.key("Print")
        p = Pages(s)
        bench.wait_until(lambda: p.tab() == 0 and p.visible(IDS["IDC_PRINT"]), "the Actions tab", 20)
        check(p.enabled(IDS["IDC_PRINT"]), "the print button is greyed")
        p.click(IDS["IDC_PRINT"])
        dialog = cancel_dialog()
        button = bench.control(dialog.hwnd, 2)
        check(button.text == "取消", f"the cancel dialog's button reads {button.text!r}")
        bench.click((button.left + button.right) // 2, (button.top + button.bottom) // 2)
        bench.wait_until(lambda: p.enabled(IDS["IDC_PRINT"]) and not any(
            w.hwnd == dialog.hwnd for w, _, _ in bench.top_windows()), "the cancelled print to end", 30)
        # A job that was not stopped is handed to the queue before the dialog closes.
        check(not jobs(printers), f"the cancelled print reached the queue: {jobs(printers)}")
        hold.stdin.close()
        check(hold.wait(timeout=30) == 0, "the hold probe failed")
        p.click(IDS["IDC_PRINT"])
        printers.wait_page(A4, 1)
        check(len(jobs(printers)) == 1, f"the queue saw {jobs(printers)}")

        # The printer removed from CUPS after the search: the spooler cannot hand the page on.
        printers.cups.remove_queue(A4)
        p.click(IDS["IDC_PRINT"])
        answer(message_box("打印机错误! 请重置你的打印机然后重试."))
    finally:
        if hold.poll() is None:
            hold.stdin.close()
            hold.wait(timeout=30)
        s.stop()
        printers.stop()


PRINTERS_KEY = r"HKLM\System\CurrentControlSet\Control\Print\Printers"


def printer_errors():
    """Message 8 for the two ways a print can fail before its page. The spooler cannot write
    the job (its folder in the prefix replaced by a file): the device context is made, the
    cancel dialog shows (a hook of the test holds it until a click has arrived) and closes
    with the message when the job cannot start. The printer taken out of the system's list
    while Scrivel runs: no device context, so the message comes before any cancel dialog
    (the hook would hold one for 30 s: the message within 15 s proves there was none).
    Nothing reaches the queue and the window is usable again."""
    printers = Printers([A4])
    s = Scrivel("print_errors", CaptureMode=2, DefaultAction=0, MonitorSize=4, PrintSize=1)
    hold = bench.start(HOLD_PROBE, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    spool = os.path.join(bench.prefix(), "drive_c", "windows", "system32", "spool", "printers")
    kept = spool + ".kept"
    try:
        check(hold.stdout.readline().strip() == "hooked", "the hold probe could not set its hook")
        s.start("-m")
        bench.deactivate()
        bench.key("Print")
        p = Pages(s)
        bench.wait_until(lambda: p.tab() == 0 and p.enabled(IDS["IDC_PRINT"]), "the print button", 20)
        os.rename(spool, kept)
        open(spool, "wb").close()
        p.click(IDS["IDC_PRINT"])
        dialog = cancel_dialog()
        bench.click(dialog.left + 12, dialog.bottom - 8)  # beside its button: the hold ends
        answer(message_box("打印机错误! 请重置你的打印机然后重试."))
        check(not any(w.hwnd == dialog.hwnd for w, _, _ in bench.top_windows()), "the cancel dialog stayed")
        os.remove(spool)
        os.rename(kept, spool)

        check(reg("delete", PRINTERS_KEY + "\\" + A4, "/f").returncode == 0, "the printer stayed listed")
        p.click(IDS["IDC_PRINT"])
        answer(message_box("打印机错误! 请重置你的打印机然后重试.", timeout=15))
        check(p.enabled(IDS["IDC_PRINT"]), "the print button stayed disabled")
        check(not jobs(printers), f"a job reached the queue: {jobs(printers)}")
    finally:
        if os.path.exists(kept):
            if os.path.isfile(spool):
                os.remove(spool)
            os.rename(kept, spool)
        if hold.poll() is None:
            hold.stdin.close()
            hold.wait(timeout=30)
        s.stop()
        printers.stop()


def margins_in_inches():
    """With inches as the unit the margins dialog shows the stored centimetres in inches, each
    labelled "inch"; a margin that is no number is refused with message 12 and keeps the
    dialog open; OK stores the inches typed as centimetres, Cancel changes nothing."""
    printers = Printers([A4])
    s = Scrivel("print_inches", Units=1, PrintMarginTop=2.54, PrintMarginLeft=1.27,
                PrintMarginBottom=5.08, PrintMarginRight=0)
    try:
        s.start(visible=True)
        p = Pages(s)
        p.show(TAB_PRINT)
        names = ("TOP", "LEFT", "BOTTOM", "RIGHT")

        def shown(dialog):
            return [(bench.control(dialog.hwnd, IDS[f"IDC_MARGIN_{n}"]).text,
                     bench.control(dialog.hwnd, IDS[f"IDC_MARGIN_{n}_UNIT"]).text) for n in names]
        dialog = open_margins(p)
        check(shown(dialog) == [("1.00", "inch"), ("0.50", "inch"), ("2.00", "inch"), ("0.00", "inch")],
              f"the margins in inches: {shown(dialog)}")
        fill_margins(dialog, "0.5", "1", "1.5x", "0.25")
        answer(message_box("无效数字: 1.5x"))
        field = bench.control(dialog.hwnd, IDS["IDC_MARGIN_BOTTOM"])
        check(focused(dialog) == field.hwnd and send(field.hwnd, EM_GETSEL) == 4 << 16,
              "the refused margin is not focused and selected")
        fill_margins(dialog, "0.5", "1", "1.5", "0.25")
        bench.wait_until(lambda: not any(w.hwnd == dialog.hwnd and w.visible for w, _, _ in bench.top_windows()),
                         "the margins dialog to close", 20)
        dialog = open_margins(p)
        check([t for t, _ in shown(dialog)] == ["0.50", "1.00", "1.50", "0.25"], f"kept {shown(dialog)}")
        top = bench.control(dialog.hwnd, IDS["IDC_MARGIN_TOP"])
        bench.click((top.left + top.right) // 2, (top.top + top.bottom) // 2)
        bench.key("End", "shift+Home")
        bench.type_text("9")
        bench.wait_until(lambda: bench.text(top.hwnd) == "9", "9 typed", 20)
        bench.key("Escape")
        bench.wait_until(lambda: not any(w.hwnd == dialog.hwnd and w.visible for w, _, _ in bench.top_windows()),
                         "the margins dialog to close", 20)
        pages_test.hide(p)
        stored = [round(margin_setting(f"PrintMargin{n.title()}"), 4) for n in names]
        check(stored == [1.27, 2.54, 3.81, 0.635], f"margins stored as {stored} cm")
    finally:
        s.stop()
        printers.stop()


def list_items(p):
    """The printer list: its items with their screen rectangles, and the selected item's
    index (-1 for none)."""
    lst = p.ctl(IDS["IDC_PRINTER_LIST"])
    items = []
    for line in bench.wintool("items", lst.hwnd)[1].splitlines():
        box, text = line.split("\t", 1)
        items.append((text, tuple(int(v) for v in box.split())))
    return items, send(lst.hwnd, LB_GETCURSEL)


def no_printer():
    """Without any printer: the list stays empty and the port label too; the default action
    print shows message 7 and the properties button message 14."""
    printers = Printers([])
    s = Scrivel("print_none", CaptureMode=2, DefaultAction=0x103, PrintPrinterName="")
    try:
        s.start("-m")
        bench.deactivate()
        bench.key("Print")
        answer(message_box("没有打印机被指定!"))
        s.show_page(0)
        p = Pages(s)
        p.show(TAB_PRINT)
        check(list_items(p) == ([], -1), f"the printer list holds {list_items(p)}")
        port = p.ctl(IDS["IDC_PRINTER_PORT"]).text
        check(port == "", f"the port label reads {port!r}")
        p.click(IDS["IDC_PRINTER_PROPERTIES"])
        answer(message_box("Scrivel Pro 不能访问指定的打印机!"))
    finally:
        s.stop()
        printers.stop()


def type_zoom(p, text, shown):
    """Types over the zoom field; the field then shows `shown`."""
    field = p.ctl(IDS["IDC_PRINT_ZOOM_VALUE"])
    p.click(IDS["IDC_PRINT_ZOOM_VALUE"])
    bench.wait_until(lambda: focused(p.window) == field.hwnd, "the focus in the zoom field", 20)
    bench.key("End", "shift+Home")
    bench.type_text(text)
    bench.wait_until(lambda: bench.text(field.hwnd) == shown, f"{text!r} shown as {shown!r}", 20)


def fit_zoom_landscape():
    """The whole 1024 x 768 screen printed by the default action on A4 at 300 dpi. Fit page:
    portrait, the width fills the page and the height follows; landscape, the height is
    limited and the width shrinks. Zoom (typed 5000 shows 1000, 0 shows 1) at 1000 % with
    no-clip is shrunk back onto the page; without no-clip the page is filled with the
    picture's top left corner, cut at the margins."""
    printers = Printers([A4])
    swatch, window = start_helper(SWATCH, None, cls="ScvColourSwatch")
    s = Scrivel("print_fit", CaptureMode=2, DefaultAction=0x103, MonitorSize=4, PrintSize=1,
                PrintZoom=100, PrintNoClip=1, PrintPosition=0, PrintLandscape=0,
                PrintMarginTop="0", PrintMarginLeft="0", PrintMarginBottom="0", PrintMarginRight="0")
    try:
        dpi, _, _, _, page_w, page_h = printers.caps(A4)
        screen, pdf = whole_screen_print(s, printers, A4, 1, "print_fit")
        w0, h0 = screen_size(screen.size, dpi, dpi)
        page = Page(pdf, dpi)
        box = near(page, (0, 0, page_w, h0 * page_w / w0), "fit page, portrait")
        same_picture(page, box, screen, "fit page")

        s.show_page(0)
        p = Pages(s)
        p.show(TAB_PRINT)
        choose(p, IDS["IDC_LANDSCAPE"])
        print_now(p)
        pdf = printers.wait_page(A4, 2)
        land_w, land_h = page_size_points(pdf)
        check(land_w > land_h, f"the landscape page is {land_w} x {land_h} points")
        page = Page(pdf, dpi)
        check(abs(page.size[0] - page_h) <= page.tolerance, f"landscape page of {page.size} pixels")
        near(page, (0, 0, w0 * page_w / h0, page_w), "fit page, landscape")

        choose(p, IDS["IDC_PORTRAIT"])
        choose(p, IDS["IDC_PRINT_ZOOM"])
        bench.wait_until(lambda: p.enabled(IDS["IDC_PRINT_ZOOM_VALUE"]), "the zoom field enabled", 20)
        type_zoom(p, "5000", "1000")
        type_zoom(p, "0", "1")
        type_zoom(p, "1000", "1000")
        print_now(p)
        page = Page(printers.wait_page(A4, 3), dpi)
        near(page, (0, 0, page_w, h0 * page_w / w0), "zoom 1000 % with no-clip")

        p.click_left(IDS["IDC_PRINT_NO_CLIP"])
        bench.wait_until(lambda: not p.checked(IDS["IDC_PRINT_NO_CLIP"]), "no-clip cleared", 20)
        print_now(p)
        page = Page(printers.wait_page(A4, 4), dpi)
        near(page, (0, 0, page_w, page_h), "zoom 1000 % cut at the margins")
        shown = screen.crop((0, 0, round(page_w / (w0 * 10) * 1024), round(page_h / (h0 * 10) * 768)))
        same_picture(page, (0, 0, *page.size), shown, "zoom 1000 %", size=shown.size)
    finally:
        s.stop()
        stop_helper(swatch, window)
        printers.stop()


def remembered_printer_with_borders():
    """Two printers, A4 the default and Letter with unprintable borders remembered: Letter is
    chosen, shows its port, and gets the page; margins of 0 become its borders, shown by the
    margins dialog and kept in the settings. Screen size with monitor row 0 takes the custom
    size (10 x 7.5 cm). Choosing A4 in the list prints there with the kept margins."""
    printers = Printers([A4, LETTER], default=A4)
    s = Scrivel("print_borders", CaptureMode=2, DefaultAction=0x103, MonitorSize=0,
                MonitorWidth="10", MonitorHeight="7.5", PrintSize=0, PrintNoClip=0, PrintPosition=0,
                PrintLandscape=0, PrintPrinterName=LETTER, PrintMarginTop="0", PrintMarginLeft="0",
                PrintMarginBottom="0", PrintMarginRight="0")
    try:
        dpi, _, off_x, off_y, page_w, page_h = printers.caps(LETTER)
        _, pdf = whole_screen_print(s, printers, LETTER, 1, "print_borders")
        check(page_size_points(pdf) == (612, 792), f"a Letter page expected: {page_size_points(pdf)}")
        w, h = 10 * dpi / 2.54, 7.5 * dpi / 2.54
        page = Page(pdf, dpi)
        near(page, (off_x, off_y, off_x + w, off_y + h), "screen size inside the borders")

        s.show_page(0)
        p = Pages(s)
        p.show(TAB_PRINT)
        items, chosen = list_items(p)
        check([t for t, _ in items] == [A4, LETTER] and chosen == 1, f"printer list {items}, chosen {chosen}")
        port = p.ctl(IDS["IDC_PRINTER_PORT"]).text
        check(port == "(未知)", f"the port label reads {port!r}")
        cover = p.ctl(IDS["IDC_PRINTER_SEARCHING"])
        check(cover.text == "正在寻找打印机. 请等待..." and not cover.visible,
              f"the search's cover: {cover}")
        dialog = open_margins(p)
        raised = {"IDC_MARGIN_TOP": off_y, "IDC_MARGIN_LEFT": off_x, "IDC_MARGIN_BOTTOM": off_y,
                  "IDC_MARGIN_RIGHT": off_x}
        for name, offset in raised.items():
            text = bench.control(dialog.hwnd, IDS[name]).text
            check(text == f"{offset * 2.54 / dpi:.2f}", f"{name} shows {text!r}")
        cancel_button = bench.control(dialog.hwnd, 2)
        bench.click((cancel_button.left + cancel_button.right) // 2, (cancel_button.top + cancel_button.bottom) // 2)
        bench.wait_gone("页边空白", "#32770", 20)
        pages_test.hide(p)
        check(abs(margin_setting("PrintMarginTop") - off_y * 2.54 / dpi) < 1e-4, "PrintMarginTop not kept")
        check(abs(margin_setting("PrintMarginRight") - off_x * 2.54 / dpi) < 1e-4, "PrintMarginRight not kept")

        p.show(TAB_PRINT)
        text, item = items[0]
        bench.click((item[0] + item[2]) // 2, (item[1] + item[3]) // 2)
        bench.wait_until(lambda: list_items(p)[1] == 0, "A4 chosen", 20)
        print_now(p)
        a4_dpi, _, _, _, a4_w, a4_h = printers.caps(A4)
        page = Page(printers.wait_page(A4, 1), a4_dpi)
        w, h = 10 * a4_dpi / 2.54, 7.5 * a4_dpi / 2.54
        left, top = off_x * 2.54 / dpi * a4_dpi / 2.54, off_y * 2.54 / dpi * a4_dpi / 2.54
        near(page, (left, top, left + w, top + h), "A4 with the kept margins")
        pages_test.hide(p)
        check(pages_test.text_setting("PrintPrinterName") == A4, "the chosen printer is not remembered")
    finally:
        s.stop()
        printers.stop()


def choose_paper(p, letter, paper):
    """Picks `paper` in the printer driver's own dialog, opened by "属性(&P)...", by typing its
    first letter into the paper list as often as it takes, and confirms it."""
    before = {w.hwnd for w, _, _ in bench.top_windows()}

    def sheet():
        return next((w for w, cls, _ in bench.top_windows()
                     if w.hwnd not in before and w.visible and cls == "#32770"), None)
    p.click(IDS["IDC_PRINTER_PROPERTIES"])
    window = bench.wait_until(sheet, "the printer's properties", 30)
    papers = next(c for c in bench.children(window.hwnd) if c.cls == "ListBox")
    names = [line.split("\t", 1)[1] for line in bench.wintool("items", papers.hwnd)[1].splitlines()]
    check(paper in names, f"the driver offers no {paper}: {names}")
    bench.click((papers.left + papers.right) // 2, papers.top + 6)
    for _ in range(sum(1 for name in names if name.startswith(letter))):
        if send(papers.hwnd, LB_GETCURSEL) == names.index(paper):
            break
        bench.key(letter)
    check(send(papers.hwnd, LB_GETCURSEL) == names.index(paper), f"{paper} could not be chosen")
    ok = bench.control(window.hwnd, 1)
    bench.click((ok.left + ok.right) // 2, (ok.top + ok.bottom) // 2)
    bench.wait_until(lambda: not sheet(), "the printer's properties to close", 20)


MANY = [f"ScvQueue{i:02d}" for i in range(70)]


def many_printers():
    """70 printers, more than the 64 the table once had room for: all are listed, the
    remembered last one is chosen and prints; the paper picked in its driver's dialog is the
    paper of the next page."""
    printers = Printers(MANY, default=MANY[0])
    s = Scrivel("print_many", CaptureMode=2, DefaultAction=0x103, PrintSize=1,
                PrintPrinterName=MANY[-1])
    try:
        whole_screen_print(s, printers, MANY[-1], 1, "print_many")
        s.show_page(0)
        p = Pages(s)
        p.show(TAB_PRINT)
        items, chosen = list_items(p)
        check([t for t, _ in items] == MANY and chosen == len(MANY) - 1,
              f"{len(items)} printers listed, item {chosen} chosen")
        choose_paper(p, "U", "US Letter")
        print_now(p)
        pdf = printers.wait_page(MANY[-1], 2)
        check(page_size_points(pdf) == (612, 792), f"the driver's Letter paper was not used: {page_size_points(pdf)}")
    finally:
        s.stop()
        printers.stop()


CASES = {f.__name__: f for f in (screen_size_and_positions, fit_zoom_landscape, printer_errors, margins_in_inches,
                                  remembered_printer_with_borders, cancel_and_removed_printer,
                                  no_printer, many_printers)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
