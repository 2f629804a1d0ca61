"""A capture trigger while one of Scrivel's modal dialogs is open: the dialog's message loop
still delivers the hot key, and a capture then would free or replace the picture the dialog
was opened for. No capture starts; the save finishes with the picture it was asked for.
usage: modal_capture_test.py CASE"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scrivel_bench import IDS, Scrivel, bench, check, same_pixels, windows_path  # noqa: E402
from PIL import Image  # noqa: E402


def save_dialogs():
    """The visible Save As dialogs: dialogs that are not Scrivel's own window or boxes."""
    return [w for w, cls, title in bench.top_windows()
            if cls == "#32770" and w.visible and title != "Scrivel Pro"]


def hot_key_during_save_as():
    """Print Screen pressed while the Save As dialog of the previous capture is open starts
    no capture: one dialog stays, and the file holds the screen as the first press found it.
    The next Print Screen after the dialog captures again."""
    s = Scrivel("modal_hot_key", CaptureMode=2, DefaultAction=1)
    try:
        s.start("-m")
        expected = Image.open(bench.display_at_rest("modal_hot_key_before.png")).convert("RGB")
        bench.key("Print")
        dialog = bench.wait_until(lambda: save_dialogs() and save_dialogs()[0],
                                  "the Save As dialog of the first capture")
        bench.key("Print")
        # Posted messages are taken before keyboard input: once the name typed after the
        # hot key shows in the dialog, Scrivel has handled the hot key.
        path = s.shot("first.png")
        bench.type_into(dialog, windows_path(path))
        bench.wait_until(lambda: any(c.cls == "Edit" and c.text == windows_path(path)
                                     for c in bench.children(dialog.hwnd)),
                         "the typed name in the Save As dialog")
        dialogs = save_dialogs()
        check([d.hwnd for d in dialogs] == [dialog.hwnd],
              f"the hot key opened another dialog: {len(dialogs)} Save As dialogs")
        bench.key("Return")
        same_pixels(bench.wait_file(path), expected, "the picture saved through the first dialog")

        bench.key("Print")
        again = bench.wait_until(lambda: save_dialogs() and save_dialogs()[0],
                                 "the Save As dialog of a capture after the first")
        bench.close(again.hwnd)  # cancelled: the picture is left to the Actions tab
        window = s.main_window(visible=True)
        label = bench.control(window.hwnd, IDS["IDC_SIZE_LABEL"]).text
        check(label == "1024 x 768", f"the Actions tab shows {label!r}")
        check(s.files() == ["first.png"], f"files written: {s.files()}")
    finally:
        s.stop()


CASES = {f.__name__: f for f in (hot_key_during_save_as,)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
