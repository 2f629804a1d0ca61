"""Smoke tests of the Wine bench: a dialog with Chinese text, a system hot key, a clean start
and end of the capture program, the counts of a process's GDI objects and handles.   usage: smoke_test.py CASE"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402
import glyphs  # noqa: E402

BIN = os.path.join(bench.BINARY_DIR, "bin")
TREEVOX_IDS = bench.resource_ids("lister/app/resource.h")
SCRIVEL_IDS = bench.resource_ids("capture/base/resource.h")


fail = bench.fail


def treevox_dialog():
    proc, dialog = bench.start_shown(os.path.join(BIN, "Treevox.exe"),
                                     found=lambda: bench.top_window("Treevox"), what="the dialog")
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
        proc, window = bench.start_shown(os.path.join(BIN, "Scrivel.exe"), *args,
                                         found=lambda: bench.top_window("Scrivel Pro", visible=shown),
                                         what="the main window")
        if window.visible != shown:
            fail(f"Scrivel.exe {' '.join(args)}: window visible is {window.visible}")
        # WM_COMMAND with the exit command of the tray menu's "退出"
        bench.wintool("post", window.hwnd, "0x0111", str(SCRIVEL_IDS["IDC_EXIT"]), "0")
        if bench.wait_exit(proc) != 0:
            fail(f"Scrivel.exe {' '.join(args)} did not end cleanly")


def own_desktop():
    """A case runs on a desktop of its own: the one ctest allotted it, when it allotted one (the
    DISPLAY of that desktop's state folder), whose lock the case holds, so that another process
    taking the same display waits; and its programs run in that desktop's prefix and wine
    server, where the bench finds their windows."""
    allotted = os.environ.get("CTEST_RESOURCE_GROUP_0_DESKTOPS")
    if allotted and bench.DESKTOP_STATES:
        ident = dict(item.split(":", 1) for item in allotted.split(","))["id"]
        with open(os.path.join(bench.DESKTOP_STATES, ident, "display")) as f:
            given = f.read().strip()
        if os.environ.get("DISPLAY") != given:
            fail(f"the case runs on {os.environ.get('DISPLAY')!r}, not on its desktop {given!r}")
        own_prefix = os.path.join(bench.DESKTOP_STATES, ident, "prefix")
        if bench.prefix() != own_prefix:
            fail(f"the case's programs run in {bench.prefix()!r}, not in {own_prefix!r}")
    lock = os.path.join(tempfile.gettempdir(),
                        "scv-bench-display" + os.environ["DISPLAY"].replace(":", "-") + ".lock")
    taken = subprocess.run([sys.executable, "-c", "import fcntl, sys\n"
                            "fcntl.flock(open(sys.argv[1], 'w'), fcntl.LOCK_EX | fcntl.LOCK_NB)", lock],
                           capture_output=True, text=True, timeout=30)
    if taken.returncode == 0 or "BlockingIOError" not in taken.stderr:
        fail(f"another process took the display's lock: {taken.stderr!r}")
    proc, dialog = bench.start_shown(os.path.join(BIN, "Treevox.exe"),
                                     found=lambda: bench.top_window("Treevox"), what="the dialog")
    bench.close(dialog.hwnd)
    if bench.wait_exit(proc) != 0:
        fail("Treevox.exe did not end cleanly")


def resource_counts():
    """resource_probe counts what a window's process holds: three pens and three events made by
    resource_holder after the first count are three more GDI objects and three more handles."""
    proc = bench.start(os.path.join(bench.BINARY_DIR, "tests", "wine", "resource_holder.exe"))
    window = bench.wait_window("resource_holder")
    gdi, handles = bench.resources(window.hwnd)
    if gdi <= 0 or handles <= 0:
        fail(f"counted {gdi} GDI objects and {handles} handles")
    for _ in range(3):
        bench.wintool("post", window.hwnd, "0x8000", "0", "0")
    bench.wait_until(lambda: bench.resources(window.hwnd) == (gdi + 3, handles + 3),
                     f"3 more than {gdi} GDI objects and {handles} handles", 60)
    bench.close(window.hwnd)
    if bench.wait_exit(proc) != 0:
        fail("resource_holder.exe did not end cleanly")


CASES = {"treevox_dialog": treevox_dialog, "hotkey": hotkey, "scrivel_start": scrivel_start,
         "own_desktop": own_desktop, "resource_counts": resource_counts}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
