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
    IDS, SETTINGS_KEY, Scrivel, bench, check, fail, overlay, reg, screenshot, start_helper,
    stop_helper, wait_overlay_gone)
import pages_test  # noqa: E402
from pages_test import Pages, answer, focused, send  # noqa: E402
from capture_test import message_box  # noqa: E402
from cups_bench import C_LOCALE, Cups, variant_ppd  # noqa: E402
from PIL import Image, ImageChops, ImageStat  # noqa: E402

PROBE = os.path.join(bench.BINARY_DIR, "tests", "capture", "printer_probe.exe")
HOLD_PROBE = os.path.join(bench.BINARY_DIR, "tests", "capture", "print_hold_probe.exe")
SWATCH = os.path.join(bench.BINARY_DIR, "tests", "capture", "colour_swatch.exe")
CUPS_DIR = os.path.join(bench.BINARY_DIR, "tests", "capture", "cups")
TAB_PRINT = 5
pages_test.PAGE_PROBES[TAB_PRINT] = IDS["IDC_PRINTER_LIST"]
LB_GETCOUNT, LB_GETCURSEL, LB_GETTEXT = 0x18B, 0x188, 0x189
WM_COMMAND = 0x111
# cups-pdf as installed: A4 at 300 dpi, the whole sheet printable.
A4 = "ScvA4"
# Letter with unprintable borders: half an inch left and right, an inch top and
# bottom (the printable area 36 72 576 720 in points).
LETTER = "ScvLetter"
LETTER_PPD = {"page_size": "Letter",
              "imageable": ("Letter", "36 72 576 720")}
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


def render(pdf, dpi):
    """The PDF's page as pixels at the printer's resolution."""
    base = pdf[:-4]
    subprocess.run(["pdftoppm", "-r", str(dpi), "-png", "-singlefile", pdf, base], check=True,
                   timeout=120, env=dict(os.environ, **C_LOCALE))
    return Image.open(base + ".png").convert("RGB")


def page_size_points(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, env=dict(os.environ, **C_LOCALE)).stdout
    line = next(l for l in out.splitlines() if l.startswith("Page size:"))
    f = line.split()
    return float(f[2]), float(f[4])


def picture_box(page):
    """Where the printed picture lies on the page: everything that is not white paper."""
    white = Image.new("RGB", page.size, (255, 255, 255))
    return ImageChops.difference(page, white).convert("L").point(lambda v: 255 if v > 24 else 0).getbbox()


def near(box, expected, what, tolerance=3):
    check(box is not None, f"{what}: nothing printed")
    check(all(abs(a - b) <= tolerance for a, b in zip(box, expected)),
          f"{what}: the picture lies at {box}, expected {tuple(round(v, 1) for v in expected)}")


def same_picture(page, box, capture, what, size=(64, 48)):
    """The printed pixels, scaled down, against the capture scaled down alike."""
    printed = page.crop(box).resize(size, Image.BOX)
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
        page = render(pdf, dpi_x)
        check(abs(page.size[0] - page_w) <= 1 and abs(page.size[1] - page_h) <= 1,
              f"page of {page.size} pixels, the device has {page_w} x {page_h}")
        box = picture_box(page)
        near(box, (off_x, off_y, off_x + w, off_y + h), "screen size at position 0")
        same_picture(page, box, captured, "screen size")

        s.show_page(0)
        p = Pages(s)
        p.show(TAB_PRINT)
        choose(p, POSITIONS[4])
        print_now(p)
        page = render(printers.wait_page(A4, 2), dpi_x)
        x, y = (page_w - w) / 2, (page_h - h) / 2
        near(picture_box(page), (x, y, x + w, y + h), "position 4")

        dialog = open_margins(p)
        fill_margins(dialog, "abc", "1.5", "3", "4")
        answer(message_box("无效数字: abc"))
        field = bench.control(dialog.hwnd, IDS["IDC_MARGIN_TOP"])
        check(focused(dialog) == field.hwnd, "the refused margin lost the focus")
        check(send(field.hwnd, 0xB0) == 3 << 16, "the refused margin is not selected")
        fill_margins(dialog, "2", "1.5", "3", "4")
        bench.wait_gone("页边空白", "#32770", 20)
        choose(p, POSITIONS[8])
        print_now(p)
        page = render(printers.wait_page(A4, 3), dpi_x)
        right, bottom = page_w - 4 * dpi_x / 2.54, page_h - 3 * dpi_y / 2.54
        near(picture_box(page), (right - w, bottom - h, right, bottom), "position 8 inside the margins")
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


def cancel():
    """"取消" in the cancel dialog stops the job: no page is printed and no job reaches the
    queue, while the next print from the Actions page's button prints one page. A hook of the
    test holds the dialog still until the click has arrived, as a slow printer would."""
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
    finally:
        if hold.poll() is None:
            hold.stdin.close()
            hold.wait(timeout=30)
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


def printer_removed():
    """A printer removed from CUPS after the search: printing on it shows message 8."""
    printers = Printers([A4])
    s = Scrivel("print_removed", CaptureMode=2, DefaultAction=0, PrintPrinterName=A4)
    try:
        s.start("-m")
        bench.deactivate()
        bench.key("Print")
        p = Pages(s)
        p.show(TAB_PRINT)
        bench.wait_until(lambda: list_items(p)[0] and list_items(p)[1] == 0, "the printer chosen", 20)
        printers.cups.remove_queue(A4)
        print_now(p)
        answer(message_box("打印机错误! 请重置你的打印机然后重试."))
    finally:
        s.stop()
        printers.stop()


CASES = {f.__name__: f for f in (screen_size_and_positions, cancel, no_printer, printer_removed)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
