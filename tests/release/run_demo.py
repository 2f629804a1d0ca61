"""Both programs at work in the Wine desktop, for scripts/run on a machine without a display:
Treevox lists a small tree that vsftpd serves on loopback into its view, Scrivel captures the
screen by its hot key into a PNG, and a screenshot shows Treevox's report with Scrivel's window
in front.   usage: run_demo.py OUT-FOLDER   (prints where the files are)

Uses the Wine bench (DISPLAY and the prefix of a started desktop, the win64 build by default).
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wine"))
sys.path.insert(0, os.path.join(HERE, "..", "capture"))
sys.path.insert(0, os.path.join(HERE, "..", "lister_app"))
import bench  # noqa: E402
from ftp_peer import Vsftpd  # noqa: E402
from scrivel_bench import Scrivel, wait_overlay_gone  # noqa: E402
from treevox_gui_test import App, CONNECT, LIST_R, PASV, connect_to, served_site  # noqa: E402


def demo(out):
    """Runs the demonstration; returns the paths of the capture, the report and the screenshot
    and the titles of the windows the screenshot shows."""
    os.makedirs(out, exist_ok=True)
    root, _ = served_site()
    server = Vsftpd(root)
    scrivel = Scrivel("run-demo", CaptureMode=2, DefaultAction=5)
    app = None
    try:
        app = App()
        bench.wintool("move", app.dialog.hwnd, "0", "0")
        connect_to(app, server.port)
        app.set_check(PASV, True)
        app.set_check(LIST_R, True)
        app.click(CONNECT)
        box, text = app.message(timeout=120)
        app.answer(box)
        report = os.path.join(out, "run-report.txt")
        with open(report, "wb") as f:
            f.write(app.view())

        # Scrivel from the tray: Print Screen saves the whole screen, Treevox's report in it.
        scrivel.start("-m")
        bench.deactivate()
        bench.key("Print")
        capture = os.path.join(out, "run-capture.png")
        bench.wait_file(scrivel.shot("screen0001.png"))
        wait_overlay_gone()
        shutil.copy(scrivel.shot("screen0001.png"), capture)

        # Then its window, in the corner below Treevox's buttons.
        window = scrivel.show_page(0)
        width, height = window.right - window.left, window.bottom - window.top
        bench.wintool("move", window.hwnd, str(1024 - width - 8), str(768 - height - 8))
        bench.wait_until(lambda: scrivel.main_window(visible=True).left == 1024 - width - 8,
                         "Scrivel's window in the corner", 20)
        screenshot = os.path.join(out, "run-screenshot.png")
        shutil.copy(bench.display_at_rest("run-screenshot.png"), screenshot)
        shown = [title for w, _, title in bench.top_windows() if w.visible]
        return {"capture": capture, "report": report, "screenshot": screenshot,
                "closing message": text, "windows": shown}
    finally:
        scrivel.stop()
        if app is not None:
            app.end(servers=[server], folders=[root])
        else:
            server.stop()
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    made = demo(os.path.abspath(sys.argv[1]))
    print(f"run: Treevox listed vsftpd on loopback: {made['closing message']}")
    print(f"run: Treevox's report (GBK text): {made['report']}")
    print(f"run: Scrivel's capture by Print Screen: {made['capture']}")
    print(f"run: screenshot of both at work: {made['screenshot']}")
