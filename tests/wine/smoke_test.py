"""Smoke tests of the Wine bench: a dialog with Chinese text, a system hot key, a clean start
and end of the capture program.   usage: smoke_test.py CASE"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402
import glyphs  # noqa: E402

BIN = os.path.join(bench.BINARY_DIR, "bin")
TREEVOX_IDS = bench.resource_ids("lister/app/resource.h")
SCRIVEL_IDS = bench.resource_ids("capture/base/resource.h")


fail = bench.fail


def treevox_dialog():
    proc = bench.start(os.path.join(BIN, "Treevox.exe"))
    dialog = bench.wait_window("Treevox")
    button = bench.control(dialog.hwnd, TREEVOX_IDS["IDC_CONNECT"])
    if button.text != "连接":
        fail(f"button caption {button.text!r}")
    shot = bench.display_at_rest("smoke_treevox.png")
    ok, detail = glyphs.check_text(shot, (button.left, button.top, button.right, button.bottom), "连接")
    print("caption rendering:", detail)
    if not ok:
        fail("the button caption is not drawn with Chinese glyphs")
    bench.close(dialog.hwnd)
    code = bench.wait_exit(proc)
    if code != 0:
        fail(f"exit code {code}")


def hotkey():
    probe = subprocess.Popen([bench.WINE_RUN, bench.WINTOOL, "hotkey", "20"], stdout=subprocess.PIPE,
                             text=True)
    line = probe.stdout.readline().strip()
    if line != "registered":
        fail(f"the probe could not register Print Screen: {line!r}")
    bench.key("Print")
    line = probe.stdout.readline().strip()
    code = bench.wait_exit(probe, 30)
    print("probe said:", line)
    if code != 0 or not line.startswith("WM_HOTKEY 1 0x2C"):
        fail(f"no WM_HOTKEY for Print Screen (exit {code})")


def scrivel_start():
    """Starts shown and with "-m" hidden; the exit command ends either cleanly."""
    for args, shown in (((), True), (("-m",), False)):
        proc = bench.start(os.path.join(BIN, "Scrivel.exe"), *args)
        window = bench.wait_window("Scrivel Pro", visible=shown)
        if window.visible != shown:
            fail(f"Scrivel.exe {' '.join(args)}: window visible is {window.visible}")
        # WM_COMMAND with the exit command of the tray menu's "退出"
        bench.wintool("post", window.hwnd, "0x0111", str(SCRIVEL_IDS["IDC_EXIT"]), "0")
        if bench.wait_exit(proc) != 0:
            fail(f"Scrivel.exe {' '.join(args)} did not end cleanly")


CASES = {"treevox_dialog": treevox_dialog, "hotkey": hotkey, "scrivel_start": scrivel_start}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
