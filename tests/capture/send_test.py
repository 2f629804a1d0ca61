"""Scrivel's edit/send on the Wine bench, with real peers: an editor of the tests that records
its command line and the file it got, a DDE server of the tests standing in for Word, and
entries of the prefix's Send To folder, one of them a file type whose drop handler (a DLL of
the tests) records what is dropped on it. The Send page, the target menu and the Actions
page's edit button are driven with real keys and mouse.
usage: send_test.py CASE"""
import getpass
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scrivel_bench import (  # noqa: E402
    WM_SHOWPAGE, Scrivel, bench, check, overlay, reg, same_pixels, screenshot, windows_path)
from capture_test import message_box  # noqa: E402
from pages_test import ID, Pages, answer, find_image, open_dialog, shows_image, text_setting  # noqa: E402
import glyphs  # noqa: E402
from PIL import Image  # noqa: E402

EDITOR = bench.tool("tests", "capture", "record_editor.exe")
WORD_SERVER = bench.tool("tests", "capture", "word_server.exe")
# Loaded into the program under test: of the same build.
DROP_HANDLER = os.path.join(bench.BINARY_DIR, "tests", "capture", "scv_drop_handler.dll")
TAB_SEND = 4
ASK = "<要求提供目标位置>"
CB_SETCURSEL = 0x14E
FILE_TYPE_LIST = 0x470  # the file types of the common file dialog
MENU_CLASS = "#32768"
# The drop handler's class and the file type it is registered for.
HANDLER_CLASS = "{5C1D2E3F-7A4B-4C6D-9E8F-0A1B2C3D4E5F}"
DROP_TYPE = ".scvdrop"
IMAGE_EDITOR, IMAGE_ASK, IMAGE_WORD = 2, 10, 11


def show(s, tab, probe):
    """Shows tab `tab`; returns once its page's control `probe` is visible."""
    s.post(WM_SHOWPAGE, 0, tab)
    window = s.main_window(visible=True)
    bench.wait_until(lambda: bench.control(window.hwnd, probe).visible, f"tab {tab}", 20)
    return window


def show_send_page(s):
    return show(s, TAB_SEND, ID["IDC_SEND_TARGET"])


def show_actions_page(s):
    return show(s, 0, ID["IDC_EDIT"])


def combo_items_of(hwnd):
    return [line.split("\t", 1)[1] for line in bench.wintool("items", hwnd)[1].splitlines()]


def combo_items(window):
    return combo_items_of(bench.control(window.hwnd, ID["IDC_SEND_TARGET"]).hwnd)


presses = []


def press(p, control_id):
    """Clicks a button, each time a few pixels away from the last click: xdotool's synchronous
    move to where the pointer already is waits a long time for a motion that never comes."""
    c = p.ctl(control_id)
    presses.append(control_id)
    shift = 3 * (len(presses) % 2) - 1
    bench.click((c.left + c.right) // 2 + shift, (c.top + c.bottom) // 2 + shift)


def no_message_box():
    return not any(title == "Scrivel Pro" and w.visible and cls == "#32770"
                   and ID["IDC_TABS"] not in [c.id for c in bench.children(w.hwnd)]
                   for w, cls, title in bench.top_windows())


def captured(s, name):
    """Scrivel started hidden, a whole-screen capture by Print Screen without a default
    action: the main window opens with the picture. Returns the display as captured."""
    s.start("-m")
    bench.deactivate()
    before = screenshot(f"{name}_before.png")
    bench.key("Print")
    return before, Pages(s)


# ---------------------------------------------------------------------------------------------
# The image editor


def editor_command(log, since):
    """The editor's command line once it has run again (its log newer than `since`)."""
    bench.wait_until(lambda: os.path.exists(log) and os.path.getmtime(log) > since, "the editor's log", 30)
    bench.wait_file(log)
    with open(log, "rb") as f:
        return f.read().decode("gbk")


def run_editor(p, log, button):
    since = os.path.getmtime(log) if os.path.exists(log) else 0
    press(p, button)
    command = editor_command(log, since)
    program, _, parameters = command.partition('" ')
    return parameters


def in_temp_folder(parameters, name):
    folder, _, file = parameters.rpartition("\\")
    return file == name and folder.lower().endswith("\\temp") and parameters[1] == ":"


def browse_for_editor(p, program):
    """The Send page's browse button: an open dialog offering executables first, then all
    files; the file typed there becomes the editor."""
    p.click(ID["IDC_BROWSE_EDIT_PROGRAM"])
    dialog = open_dialog()
    filters = next(c for c in bench.children(dialog.hwnd) if c.id == FILE_TYPE_LIST)
    items = combo_items_of(filters.hwnd)
    check(items == ["可执行文件 (.EXE)      ", "All Files (*.*)"], f"the dialog's file types: {items}")
    bench.type_into(dialog, program)
    bench.key("Return")
    field = p.ctl(ID["IDC_EDIT_PROGRAM"])
    bench.wait_until(lambda: bench.text(field.hwnd) == program, "the editor chosen", 20)


def editor():
    """An empty editor gives message 9; the one chosen with the browse button gets the send
    file: "shot" becomes shot.png in the temporary folder (and stays so in the settings), a
    path with a drive letter is written there (quoted, for its blank), shot.gif goes into the
    temporary folder; each file as its type. A missing editor gives message 10 naming it."""
    s = Scrivel("send_editor", CaptureMode=2, DefaultAction=0, DefaultColorMode=6,
                SendTarget="图像编辑器", SendFilename="shot")
    folder = os.path.join(s.folder, "editor")
    os.makedirs(folder)
    shutil.copy(EDITOR, folder)
    log = os.path.join(folder, "editor.log")
    try:
        before, p = captured(s, "send_editor")
        button = p.ctl(ID["IDC_EDIT"])
        check(shows_image(screenshot("send_editor_button.png"), button.left + 5, button.top + 3, IMAGE_EDITOR),
              "the edit button lacks the editor's image")
        press(p, ID["IDC_EDIT"])
        answer(message_box("没有图像编辑程序被指定! 请检查编辑选项."))

        window = show_send_page(s)
        field = bench.control(window.hwnd, ID["IDC_SEND_FILENAME"])
        check(bench.text(field.hwnd) == "shot.png", f"the file name kept is {bench.text(field.hwnd)!r}")
        check(p.ctl(ID["IDC_NEW"]).text == "发送到(&T)", f"button 1002 reads {p.ctl(ID['IDC_NEW']).text!r}")
        browse_for_editor(p, windows_path(os.path.join(folder, "record_editor.exe")))
        parameters = run_editor(p, log, ID["IDC_NEW"])
        check(in_temp_folder(parameters, "shot.png"), f"the editor got {parameters!r}")
        received = os.path.join(folder, "received.png")
        check(Image.open(received).format == "PNG", "shot.png is no PNG")
        same_pixels(received, before, "the editor's shot.png")

        # File name typed on the Send page, what the editor gets, the file's type.
        spaced = windows_path(s.shot("out shot.jpg"))
        rows = [(spaced, lambda got: got == f'"{spaced}"', "JPEG", "received.jpg"),
                ("shot.gif", lambda got: in_temp_folder(got, "shot.gif"), "GIF", "received.gif")]
        for name, expected, kind, copy in rows:
            p.type_field(ID["IDC_SEND_FILENAME"], name)
            parameters = run_editor(p, log, ID["IDC_NEW"])
            check(expected(parameters), f"{name}: the editor got {parameters!r}")
            picture = Image.open(os.path.join(folder, copy))
            check(picture.format == kind and picture.size == before.size, f"{name}: {picture.format} {picture.size}")
        same_pixels(s.shot("out shot.jpg"), Image.open(os.path.join(folder, "received.jpg")).convert("RGB"),
                    "the file written at the drive-letter path")

        missing = r"Z:\nowhere\editor.exe"
        p.type_field(ID["IDC_EDIT_PROGRAM"], missing)
        press(p, ID["IDC_NEW"])
        answer(message_box(f"不能执行: {missing} 请检查编辑选项!"))
        press(p, ID["IDC_HIDE"])
        bench.wait_until(lambda: not s.main_window().visible, "the window to hide", 20)
        check(text_setting("SendFilename") == "shot.gif" and text_setting("EditProgram") == missing,
              f"stored: {text_setting('SendFilename')!r}, {text_setting('EditProgram')!r}")
    finally:
        s.stop()


# ---------------------------------------------------------------------------------------------
# Word


class WordServer:
    """The DDE server of the tests, running until stop(), which ends it by its standard input."""

    def __init__(self, log, mode):
        self.log = log
        self.proc = bench.start(WORD_SERVER, windows_path(log), mode, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)
        check(self.proc.stdout.readline().strip() == "ready", "the DDE server did not start")

    def lines(self):
        with open(self.log, encoding="gbk") as f:
            return f.read().splitlines()

    def wait_for(self, line, timeout=30):
        bench.wait_until(lambda: line in self.lines(), f"{line!r} at the DDE server", timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            bench.wait_exit(self.proc, 30)


def word_scrivel(name, DefaultAction=0):
    s = Scrivel(name, CaptureMode=2, DefaultAction=DefaultAction, DefaultColorMode=6, SendTarget="MS Word")
    s.set_options(SendFilename=windows_path(s.shot("word.png")))
    return s


def insert_picture(s):
    command = f'[InsertPicture ("{windows_path(s.shot("word.png"))}",1)]'
    return f"execute {len(command.encode('gbk')) + 1} {command}"


# Documents the server lists under "Topics" ("none": no data), whether "[FileNew]" comes first.
WORD_ROWS = [("1", True), ("2", False), ("none", True)]


def word():
    """Word's topic list with one document, two, or no answer: "[FileNew]" only with fewer than
    two tabs, then the exact InsertPicture command with the picture there; the file is deleted
    afterwards. Without a server: message 17, the file deleted too."""
    s = word_scrivel("send_word")
    try:
        before, p = captured(s, "send_word")
        button = p.ctl(ID["IDC_EDIT"])
        check(shows_image(screenshot("send_word_button.png"), button.left + 5, button.top + 3, IMAGE_WORD),
              "the edit button lacks Word's image")
        for documents, file_new in WORD_ROWS:
            server = WordServer(os.path.join(s.folder, f"word_{documents}.log"), documents)
            try:
                press(p, ID["IDC_EDIT"])
                server.wait_for("disconnect")
                executes = [line for line in server.lines() if line.startswith("execute ")]
                expected = (["execute 10 [FileNew]"] if file_new else []) + [insert_picture(s)]
                check(executes == expected, f"{documents}: the server got {executes}")
                check("request Topics" in server.lines(), f"{documents}: no request of Topics")
                same_pixels(server.log + ".picture", before, f"{documents}: the picture Word got")
                bench.wait_until(lambda: not os.path.exists(s.shot("word.png")), f"{documents}: word.png deleted", 20)
            finally:
                server.stop()
        press(p, ID["IDC_EDIT"])
        answer(message_box("不能与 MS Word 进行通信"))
        check(not os.path.exists(s.shot("word.png")), "word.png kept without Word")
    finally:
        s.stop()


def word_blocked():
    """The default action sends to a Word that takes the connection and never answers: the
    program keeps answering while Word is waited for, message 17 comes after the time-out,
    the file is deleted, no command followed the unanswered request, and the main window opens
    on the Actions tab with the picture."""
    s = word_scrivel("send_word_blocked", DefaultAction=4)
    server = WordServer(os.path.join(s.folder, "word_block.log"), "block")
    try:
        s.start("-m")
        new_button = bench.control(s.window.hwnd, ID["IDC_NEW"]).hwnd
        bench.deactivate()
        bench.key("Print")
        server.wait_for("held request")
        # The Send tab shown while the file is still there: the program answered during the
        # wait, which ends by deleting the file. (Its caption is read alone: a tool that asks
        # every window, as a listing of windows does, waits on the DDE client's own windows.)
        s.post(WM_SHOWPAGE, 0, TAB_SEND)
        bench.wait_until(lambda: bench.text(new_button) == "发送到(&T)", "the Send tab during the wait", 20)
        check(os.path.exists(s.shot("word.png")), "the tab changed only after the wait for Word")
        answer(message_box("不能与 MS Word 进行通信", timeout=60))
        check(not os.path.exists(s.shot("word.png")), "word.png kept after the failure")
        check(not any(line.startswith("execute ") for line in server.lines()), "a command after the time-out")
        bench.wait_until(lambda: s.page() == 0, "the Actions tab after the failure", 20)
    finally:
        server.stop()
        s.stop()


# ---------------------------------------------------------------------------------------------
# Send To


def send_to_folder():
    return os.path.join(bench.prefix(), "drive_c", "users", getpass.getuser(), "AppData", "Roaming", "Microsoft",
                        "Windows", "SendTo")


def fill_send_to(folders=(), files=()):
    """Empties the Send To folder and puts these entries in it."""
    folder = send_to_folder()
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in folders:
        os.makedirs(os.path.join(folder, name))
    for name in files:
        open(os.path.join(folder, name), "wb").close()


def import_registry(folder, name, lines):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="ascii", newline="\r\n") as out:
        out.write("REGEDIT4\n\n" + "\n".join(lines) + "\n")
    # Into both views of the registry: a 32-bit program reads the classes of its own view.
    for view in ("/reg:64", "/reg:32"):
        done = reg("import", windows_path(path), view)
        check(done.returncode == 0, f"reg import {name} {view}: {done.stderr!r}")


def register_drop_handler(folder):
    """The handler for the tests' file type, under the key Wine reads and under the progid's
    DropHandler key Windows reads."""
    dll = windows_path(DROP_HANDLER).replace("\\", "\\\\")
    import_registry(folder, "drop_handler.reg", [
        f"[HKEY_CLASSES_ROOT\\{DROP_TYPE}]", '@="ScvDropFile"', "",
        f"[HKEY_CLASSES_ROOT\\{DROP_TYPE}\\ShellEx\\{{00000122-0000-0000-C000-000000000046}}]",
        f'@="{HANDLER_CLASS}"', "",
        "[HKEY_CLASSES_ROOT\\ScvDropFile\\shellex\\DropHandler]", f'@="{HANDLER_CLASS}"', "",
        f"[HKEY_CLASSES_ROOT\\CLSID\\{HANDLER_CLASS}\\InprocServer32]", f'@="{dll}"',
        '"ThreadingModel"="Apartment"'])


def unregister_drop_handler(folder):
    import_registry(folder, "drop_handler_gone.reg", [
        f"[-HKEY_CLASSES_ROOT\\{DROP_TYPE}]", "[-HKEY_CLASSES_ROOT\\ScvDropFile]",
        f"[-HKEY_CLASSES_ROOT\\CLSID\\{HANDLER_CLASS}]"])


def drops(log):
    if not os.path.exists(log):
        return []
    with open(log, encoding="utf-8") as f:
        return [line.split("\t") for line in f.read().splitlines()]


def target_menu():
    return bench.wait_top(cls=MENU_CLASS)


def image_at(shot, index, box):
    """The top-left corner of image `index` of bitmap 203 within `box` of the screenshot."""
    left, top, right, bottom = box
    for y in range(top, bottom - 15):
        for x in range(left, min(right - 15, left + 12)):
            if shows_image(shot, x, y, index):
                return x, y
    return None


def check_menu_icons(menu, entries):
    """Every row of the menu has its icon drawn at its left: the program's images for Word and
    the editor (the last two rows), something other than the menu's colour for the others."""
    shot = Image.open(bench.display_at_rest("send_menu.png")).convert("RGB")
    box = (menu.left, menu.top, menu.right, menu.bottom)
    word_at = image_at(shot, IMAGE_WORD, box)
    editor_at = image_at(shot, IMAGE_EDITOR, box)
    check(word_at and editor_at and editor_at[1] > word_at[1], f"the built-in icons at {word_at}, {editor_at}")
    row = editor_at[1] - word_at[1]
    x = word_at[0]
    menu_colour = shot.getpixel((menu.right - 8, word_at[1] + 8))
    for i in range(entries):
        y = word_at[1] - row * (entries - i)
        icon = shot.crop((x, y, x + 16, y + 16))
        check(any(pixel != menu_colour for pixel in icon.getdata()), f"row {i} has no icon")
    return word_at[1] - row * entries, row


def send_to():
    """Entries of the Send To folder are offered after "<要求提供目标位置>", sorted without
    case among the built-in targets, on the Send page and in the menu with their icons; the
    menu's choice by keyboard drops the file on the entry's handler, Escape counts as done and
    leaves the file written; an entry chosen on the Send page shows its icon on the edit
    button and gets the file without a menu."""
    s = Scrivel("send_to", CaptureMode=2, DefaultAction=0, DefaultColorMode=6, AutoHide=1, SendTarget=ASK)
    s.set_options(SendFilename=windows_path(s.shot("sent.png")))
    log = os.path.join(s.folder, "drops.log")
    os.environ["SCV_DROP_LOG"] = windows_path(log)
    register_drop_handler(s.folder)
    try:
        fill_send_to(folders=("Beta", "alpha"), files=("gamma" + DROP_TYPE,))
        _, p = captured(s, "send_to")
        window = show_send_page(s)
        items = combo_items(window)
        names = items[1:4]
        check(items[0] == ASK and items[4:] == ["MS Word", "图像编辑器"] and names[:2] == ["alpha", "Beta"]
              and names[2] in ("gamma", "gamma" + DROP_TYPE), f"the Send page offers {items}")
        gamma = names[2]
        check(bench.text(bench.control(window.hwnd, ID["IDC_SEND_TARGET"]).hwnd) == ASK, "ask is not selected")

        show_actions_page(s)
        press(p, ID["IDC_EDIT"])
        menu = target_menu()
        first, row = check_menu_icons(menu, 3)
        bench.key("Down", "Down", "Down")
        # The third row drawn in the highlight colours.
        def gamma_highlighted():
            shot = screenshot("send_menu_gamma.png")
            return shot.getpixel((menu.right - 8, first + 2 * row + 8)) != shot.getpixel((menu.right - 8, first + 8))
        bench.wait_until(gamma_highlighted, "gamma highlighted", 20)
        bench.key("Return")
        bench.wait_until(lambda: len(drops(log)) >= 2, "the drop at the handler", 30)
        sent = windows_path(s.shot("sent.png")).lower()
        events = [(e[0], e[1].rsplit("\\", 2)[-2:], [f.lower() for f in e[2:]]) for e in drops(log)]
        check(events == [(event, ["SendTo", "gamma" + DROP_TYPE], [sent]) for event in ("enter", "drop")],
              f"the handler saw {drops(log)}")
        bench.wait_until(lambda: not s.main_window().visible, "the window hidden after the drop", 20)

        show_actions_page(s)
        os.remove(s.shot("sent.png"))
        press(p, ID["IDC_EDIT"])
        target_menu()
        bench.key("Escape")
        bench.wait_until(lambda: not s.main_window().visible, "the window hidden after Escape", 20)
        check(os.path.exists(s.shot("sent.png")), "Escape left no file")
        check(len(drops(log)) == 2, "Escape dropped")

        window = show_send_page(s)
        bench.wintool("send", bench.control(window.hwnd, ID["IDC_SEND_TARGET"]).hwnd, str(CB_SETCURSEL), "3", "0")
        show_actions_page(s)
        button = p.ctl(ID["IDC_EDIT"])
        shot = screenshot("send_to_button.png")
        icon = shot.crop((button.left + 5, button.top + 3, button.left + 21, button.top + 19))
        check(len(set(icon.getdata())) > 1 and not any(shows_image(shot, button.left + 5, button.top + 3, i)
                                                       for i in (IMAGE_ASK, IMAGE_EDITOR, IMAGE_WORD)),
              "the edit button does not show the entry's icon")
        press(p, ID["IDC_EDIT"])
        bench.wait_until(lambda: len(drops(log)) >= 4, "the second drop", 30)
        bench.wait_until(lambda: not s.main_window().visible, "the window hidden after the second drop", 20)
        check(text_setting("SendTarget") == gamma, f"SendTarget stored as {text_setting('SendTarget')!r}")
    finally:
        os.environ.pop("SCV_DROP_LOG", None)
        s.stop()
        unregister_drop_handler(s.folder)
        fill_send_to()


def unsaved_and_refused():
    """Edit/send when the file cannot be written (its folder is missing): message 15, and
    nothing reaches the target. With the folder made, a Send To entry that refuses the drop:
    message 16; its handler saw the drag enter and leave but no drop, and the file stays."""
    s = Scrivel("send_refused", CaptureMode=2, DefaultAction=0, DefaultColorMode=6, SendTarget=ASK)
    missing = os.path.join(s.folder, "missing")
    s.set_options(SendFilename=windows_path(os.path.join(missing, "sent.png")))
    log = os.path.join(s.folder, "drops.log")
    os.environ["SCV_DROP_LOG"] = windows_path(log)
    register_drop_handler(s.folder)
    try:
        fill_send_to(files=("refuse" + DROP_TYPE,))
        _, p = captured(s, "send_refused")
        window = show_send_page(s)
        items = combo_items(window)
        entry = next(i for i, name in enumerate(items) if name.startswith("refuse"))
        bench.wintool("send", bench.control(window.hwnd, ID["IDC_SEND_TARGET"]).hwnd, str(CB_SETCURSEL),
                      str(entry), "0")
        show_actions_page(s)
        press(p, ID["IDC_EDIT"])
        answer(message_box("图像不能被保存!"))  # the first of its two lines
        check(drops(log) == [] and not os.path.exists(missing), f"sent without a file: {drops(log)}")

        os.makedirs(missing)
        press(p, ID["IDC_EDIT"])
        answer(message_box("不能发送图像到指定的目标位置."))
        check([e[0] for e in drops(log)] == ["enter", "leave"], f"the handler saw {drops(log)}")
        check(os.path.exists(os.path.join(missing, "sent.png")), "the refused file was not kept")
    finally:
        os.environ.pop("SCV_DROP_LOG", None)
        s.stop()
        unregister_drop_handler(s.folder)
        fill_send_to()


def send_to_many():
    """Of 40 Send To entries the first 32 are offered, with the two built-in targets, sorted;
    the letter "t" typed during a selection runs edit/send (not the default copy), and a
    target that is no longer there ends it silently: the file is written and the main window
    opens on the Actions tab."""
    names = [f"entry{i:02d}" for i in range(40)]
    s = Scrivel("send_to_many", CaptureMode=0, DefaultAction=2, SendTarget="gamma")
    s.set_options(SendFilename=windows_path(s.shot("gone.png")))
    try:
        fill_send_to(folders=names)
        s.start("-m")
        bench.deactivate()
        bench.key("Print")
        overlay()
        bench.type_text("t")
        bench.drag(120, 110, 220, 160)
        s.main_window(visible=True)
        bench.wait_until(lambda: s.page() == 0, "the Actions tab", 20)
        check(Image.open(bench.wait_file(s.shot("gone.png"))).size == (101, 51), "gone.png is not the selection")
        check(no_message_box(), "a message for a target that is gone")
        items = combo_items(show_send_page(s))
        offered = items[1:-2]
        check(len(items) == 35 and items[0] == ASK and items[-2:] == ["MS Word", "图像编辑器"],
              f"{len(items)} items: {items}")
        check(offered == sorted(offered) and len(set(offered)) == 32 and set(offered) <= set(names),
              f"the Send To entries offered: {offered}")
    finally:
        s.stop()
        fill_send_to()


def check_menu_at_dpi(menu, dpi):
    """Word's and the editor's rows of the open target menu show the images drawn on 32
    pixels, pixel for pixel, and the editor's name right of its image is drawn whole in the
    menu font's glyphs of `dpi` (9 points)."""
    path = bench.display_at_rest(f"send_menu_{dpi}.png")
    shot = Image.open(path).convert("RGB")
    box = (menu.left, menu.top, menu.right, menu.bottom)
    word, editor = find_image(shot, IMAGE_WORD, box, 32), find_image(shot, IMAGE_EDITOR, box, 32)
    check(word and editor and editor[1] > word[1], f"{dpi} dpi: the 32-pixel images at {word}, {editor}")
    # The last row's text lies right of its image, below Word's row, inside the menu's frame.
    text_area = (editor[0] + 32, editor[1] - 2, menu.right - 3, menu.bottom - 3)
    ink = shot.crop(text_area).convert("L").point(lambda v: 255 if v < 128 else 0).getbbox()
    check(ink, f"{dpi} dpi: no text right of the editor's image")
    text_box = (text_area[0] + ink[0], text_area[1] + ink[1], text_area[0] + ink[2], text_area[1] + ink[3])
    ok, detail = glyphs.check_text(path, text_box, "图像编辑器", 9 * dpi // 72)
    check(ok, f"{dpi} dpi: the editor's name in the menu: {detail}")


def target_menu_at_high_dpi():
    """At 144 and 192 dots per inch the target menu is the one at 96 grown by the ratio, its
    rows showing the images drawn on 32 pixels and the names in the menu font's glyphs of
    that size."""
    fill_send_to()  # the built-in targets only
    sizes = {}
    for dpi in (96, 144, 192):
        with bench.log_pixels(dpi):
            s = Scrivel(f"send_menu_dpi{dpi}", CaptureMode=2, DefaultAction=0, DefaultColorMode=6, SendTarget=ASK)
            try:
                _, p = captured(s, f"send_menu_dpi{dpi}")
                show_actions_page(s)
                press(p, ID["IDC_EDIT"])
                menu = target_menu()
                sizes[dpi] = {"menu": (0, 0, menu.right - menu.left, menu.bottom - menu.top)}
                if dpi > 96:
                    check_menu_at_dpi(menu, dpi)
                bench.key("Escape")
                bench.wait_until(lambda: not any(w.visible for w, cls, _ in bench.top_windows() if cls == MENU_CLASS),
                                 "the menu to close", 20)
            finally:
                s.stop()
    for dpi in (144, 192):
        bench.check_scaled(f"{dpi} dpi, the target menu", sizes[dpi], sizes[96], dpi / 96)


CASES = {f.__name__: f for f in (editor, word, word_blocked, send_to, unsaved_and_refused, send_to_many,
                                  target_menu_at_high_dpi)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
