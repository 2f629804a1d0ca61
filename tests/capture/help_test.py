"""Scrivel.hlp shown by Wine's winhlp32, opened through WinHelpA as Scrivel opens it.

The oracle is winhlp32 itself: its window caption, the topic it shows after a command or a
click on a jump, and the glyphs it draws on the screen. Expected texts come from the help
source. Wine's winhlp32 accepts HELP_CONTEXTPOPUP but shows no pop-up, so the control topics
are shown with HELP_CONTEXT, which finds them through the same context-number map.
    usage: help_test.py CASE
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "wine"))
import bench  # noqa: E402
import glyphs  # noqa: E402

from PIL import Image  # noqa: E402

HELP_FILE = "Z:" + os.path.join(bench.BINARY_DIR, "bin", "Scrivel.hlp").replace("/", "\\")
SOURCE = os.path.join(bench.SOURCE_DIR, "capture", "app", "help", "scrivel_help.txt")
TITLE = "Scrivel Pro 帮助"

HELP_CONTEXT, HELP_QUIT, HELP_FINDER = 0x0001, 0x0002, 0x000B


fail = bench.fail


def topics():
    """{context name: (numbers, [(heading, paragraph text as displayed)])} from the help
    source."""
    result, current = {}, None
    with open(SOURCE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith(("#", "@")):
                continue
            if line.startswith("=="):
                head = line[2:].split("|")[0].split()
                current = result.setdefault(head[0], ([int(n) for n in head[1:]], []))[1]
                continue
            heading = line.startswith("! ")
            text = re.sub(r"\[\[[^|\]]+\|([^\]]+)\]\]", r"\1", line[2:] if heading else line)
            current.append((heading, text))
    return result


def winhelp(command, data=0):
    # winhlp32, when WinHelpA starts it, inherits wintool's output: no pipes to wait on.
    bench._ensure_display()
    done = subprocess.run([bench.WINE_RUN, bench.WINTOOL, "winhelp", HELP_FILE, str(command),
                           str(data)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=60)
    if done.returncode != 0:
        fail(f"WinHelpA({command:#x}, {data}) failed")


def help_window(timeout=30):
    """winhlp32's main window, once it carries the help file's title."""
    def titled():
        window = bench.find_window("-", "MS_WINHELP")
        return window if window and window.visible and bench.text(window.hwnd) == TITLE else None
    return bench.wait_until(titled, f"a help window titled {TITLE!r}", timeout, 0.3)


def view_of(window):
    for c in bench.children(window.hwnd):
        if c.cls.lower().startswith("richedit"):
            return c
    fail("the help window has no text view")


def heading_box(shot, view, text, size):
    """The box around the first len(text) characters of the heading, the one text drawn in
    dark blue."""
    image = Image.open(shot).convert("RGB")
    px = image.load()
    xs, ys = [], []
    for y in range(view.top + 1, view.bottom - 1):
        for x in range(view.left + 1, view.right - 1):
            r, g, b = px[x, y]
            if b > r + 60 and b > g + 60:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    left = min(xs)
    return (left, min(ys), min(left + size * len(text) - 1, max(xs) + 1), max(ys) + 1)


def first_words_box(shot, view, text, size):
    """The box around the first len(text) characters of the first text line, for Chinese
    characters `size` pixels wide."""
    image = Image.open(shot).convert("L")
    px = image.load()
    xs = range(view.left + 1, view.right - 1)
    rows = [y for y in range(view.top + 1, view.bottom - 1) if any(px[x, y] < 128 for x in xs)]
    if not rows:
        return None
    top = bottom = rows[0]
    while bottom + 1 in rows:
        bottom += 1
    left = next(x for x in xs if any(px[x, y] < 128 for y in range(top, bottom + 1)))
    return (left, top, left + size * len(text) - 1, bottom + 1)


def isolate(shot, box, margin=40):
    """The glyphs in box alone on white, so that the neighbouring text of the line stays out
    of the comparison: the path of that picture and the box in it."""
    glyph_area = Image.open(shot).convert("RGB").crop(box)
    canvas = Image.new("RGB", (glyph_area.width + 2 * margin, glyph_area.height + 2 * margin),
                       "white")
    canvas.paste(glyph_area, (margin, margin))
    path = shot[:-4] + "_glyphs.png"
    canvas.save(path)
    return path, (margin, margin, margin + glyph_area.width, margin + glyph_area.height)


def wait_glyphs(window, find_box, text, sizes, name, timeout=20):
    """Polls the screen until the box that find_box picks in the help view holds `text` in
    Chinese glyphs: the view shows the expected topic. winhlp32 draws a little larger than
    the fonts' nominal pixel size, so a few sizes are tried."""
    details = ["nothing drawn"]

    def drawn():
        shot = bench.screenshot(name)
        view = view_of(window)
        for size in sizes:
            box = find_box(shot, view, text, size)
            if not box:
                return False
            ok, details[0] = glyphs.check_text(*isolate(shot, box), text, size)
            if ok:
                print(f"{text!r} at {size} px: {details[0]}")
                return True
        return False
    try:
        bench.wait_until(drawn, f"{text!r} in the help view", timeout, 0.5)
    except TimeoutError:
        fail(f"the help view does not show {text!r} in Chinese glyphs: {details[0]}")


def quit_help():
    winhelp(HELP_QUIT)
    bench.wait_gone("-", "MS_WINHELP", 20)


HEADING_SIZES = range(14, 19)  # 12-point headings
BODY_SIZES = range(11, 14)  # 9-point text


def park_mouse():
    """The mouse pointer out of the help window, off the text the glyph checks look at."""
    bench.xdotool("mousemove", "--sync", "1000", "740")


def fresh_start():
    """A winhlp32 left from an earlier run keeps the file it read then: end it first."""
    if bench.find_window("-", "MS_WINHELP"):
        quit_help()
    park_mouse()


def contents():
    """HELP_FINDER shows the contents topic under the file's title; its first jump leads to
    its topic; HELP_QUIT closes winhlp32."""
    source = topics()
    fresh_start()
    winhelp(HELP_FINDER)
    window = help_window()
    heading = next(text for is_heading, text in source["contents"][1] if is_heading)
    wait_glyphs(window, heading_box, heading, HEADING_SIZES, "help_contents.png")

    # The first jump is the topic's first line; a click on its first character follows it.
    view = view_of(window)
    bench.click(view.left + 8, view.top + 8)
    park_mouse()
    heading = next(text for is_heading, text in source["capture"][1] if is_heading)
    wait_glyphs(window, heading_box, heading[:4], HEADING_SIZES, "help_jump.png")
    quit_help()


def control_topics():
    """Control identifiers reach their topics through the context-number map: HELP_CONTEXT
    shows each control's topic."""
    source = topics()
    fresh_start()
    by_number = {n: paragraphs for numbers, paragraphs in source.values() for n in numbers}
    for number in (1005, 1008, 1009):
        winhelp(HELP_CONTEXT, number)
        window = help_window()
        first_words = by_number[number][0][1].split(" ")[0].rstrip(",.:")
        wait_glyphs(window, first_words_box, first_words, BODY_SIZES, f"help_context_{number}.png")
    quit_help()


CASES = {"contents": contents, "control_topics": control_topics}

if __name__ == "__main__":
    try:
        bench.run_case(CASES, __doc__)
    finally:
        if bench.find_window("-", "MS_WINHELP"):  # a failed case leaves no winhlp32 behind
            winhelp(HELP_QUIT)
