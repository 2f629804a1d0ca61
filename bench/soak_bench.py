#!/usr/bin/python3
"""Both programs through a long day: Scrivel taking captures in a row by its hot key with each
default action (save into the series, copy, Save As into a folder, print to a cups-pdf queue,
Adjust opened and closed with OK), and Treevox's dialog running again and again against vsftpd
(a recursive passive run, the list, URL and tree reports, and a local listing). Prints each
program's private bytes and working set (GetProcessMemoryInfo, read by wintool), GDI objects
and kernel handles (counted by resource_probe) after a warm-up and at the end, the growth per
round after the warm-up and the time per round. The figures must stay within the soak cases'
bounds; every picture and report is checked complete; no temporary file may be left.

usage: /usr/bin/python3 bench/soak_bench.py [ROUNDS]   (as root, after scripts/build win64;
starts its own Xvfb and Wine desktop unless DISPLAY is set). ROUNDS (default 300) is the
number of captures saved into the series; the slower rounds run a third to a tenth as often.
"""
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "capture"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lister_app"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wine"))
import bench  # noqa: E402
import soak_test  # noqa: E402
import treevox_gui_test as gui  # noqa: E402
from ftp_peer import Vsftpd  # noqa: E402

MIB = 2 ** 20
# Wine's file dialog itself keeps 2 GDI objects for each time it is opened on a folder of
# pictures and a kernel handle for each file chosen in it (seen in a plain program that only
# calls GetSaveFileNameA), so Save As rounds are held to the memory bound alone, and Treevox's
# figures are taken before the last round, which reads its views through that dialog.
DIALOG_ROUNDS = {"save as"}


def report(name, rounds, warm, after_warm, at_end, seconds, objects=True):
    growth = (at_end[0] - after_warm[0]) / (rounds - warm)
    print(f"{name:<24} {rounds:>5} rounds  private {after_warm[0] / MIB:6.1f} -> {at_end[0] / MIB:6.1f} MiB "
          f"({growth / 1024:+.1f} KiB per round)  working set {after_warm[1] / MIB:6.1f} -> "
          f"{at_end[1] / MIB:6.1f} MiB  GDI objects {after_warm[2]} -> {at_end[2]}  kernel handles "
          f"{after_warm[3]} -> {at_end[3]}  {seconds / rounds:.2f} s per round", flush=True)
    soak_test.check_grown(name, after_warm, at_end, objects)


def scrivel(name, rounds, warm):
    start = time.perf_counter()
    after_warm, at_end = soak_test.soak(name, rounds, warm)
    report("Scrivel " + name, rounds, warm, after_warm, at_end, time.perf_counter() - start,
           objects=name not in DIALOG_ROUNDS)


def treevox(rounds, warm):
    """Each round: a run, three reports of its tree and a local listing of the same folder,
    checked against the oracle's reports."""
    root, pub = gui.served_site()
    local_root = tempfile.mkdtemp(prefix="tvx-soak-local-")
    server = Vsftpd(root)
    app = gui.App()
    try:
        start = time.perf_counter()
        temporary = soak_test.temporary_folder()
        gui.connect_to(app, server.port)
        base = f"ftp://127.0.0.1:{server.port}/pub"
        entries = gui.entries_of(pub)
        expected = {gui.TREE: gui.oracle_report(entries, base), gui.LIST: gui.oracle_report(entries, base, "--list"),
                    gui.URL: gui.oracle_report(entries, base, "--urls")}
        # The local folder's names on disk in UTF-8, as Wine reads them.
        gui.make_site(local_root, disk_encoding="utf-8")
        local_pub = os.path.join(local_root, "pub")
        local = gui.oracle_report(gui.entries_of(local_pub, folder_sizes=False, disk_encoding="utf-8"),
                                  "file://" + gui.winpath(local_pub))
        for n in range(1, rounds + 1):
            # The view's text is read through the save dialog, slowly: in full in the first and
            # the last round, by its status in the others.
            full = n in (1, rounds)
            app.click(gui.CONNECT)
            box, text = app.message()
            bench.check(text.startswith("226") and app.status() == "Output finished",
                        f"run {n}: closing message {text!r}, status {app.status()!r}")
            app.answer(box)
            if full:
                gui.same_text(app.view(), expected[gui.TREE], f"run {n}")
            for button in (gui.LIST, gui.URL, gui.TREE):
                app.report(button)
                if full:
                    gui.same_text(app.view(), expected[button], f"run {n}, report {button}")
            app.click(gui.LOCAL)
            gui.choose_folder(app, gui.winpath(local_pub))
            app.expect_message("Finished.")
            if full:
                gui.same_text(app.view(), local, f"run {n}, local listing")
            if n == warm:
                after_warm = soak_test.figures(app.dialog.hwnd)
            # Taken before the last round, whose views are read through Wine's file dialog.
            if n == rounds - 1:
                at_end = soak_test.figures(app.dialog.hwnd)
                seconds = time.perf_counter() - start
        left = soak_test.temporary_folder() - temporary
        bench.check(not left, f"temporary files left: {sorted(left)}")
        report("Treevox run and reports", rounds - 1, warm, after_warm, at_end, seconds)
    finally:
        app.end(servers=[server], folders=[root, local_root])


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    # The slower rounds fewer times: a copy starts the clipboard probe twice, Save As types
    # into the file dialog, a Treevox round saves its view through the save dialog.
    for name, share in (("save series", 1), ("copy", 5), ("save as", 10), ("print", 5), ("adjust ok", 3)):
        count = max(rounds // share, 4)
        scrivel(name, count, count // 10 + 1)
    count = max(rounds // 10, 4)
    treevox(count, count // 10 + 1)


if __name__ == "__main__":
    main()
