#!/usr/bin/python3
"""Scrivel's copy to the clipboard against writing the same picture as BMP through the save
pipeline: the time from the capture hot key (whole-screen mode, true colour) to the picture
being offered on the clipboard (default action copy; seen from X as an image/bmp target of
the clipboard selection, polled with xclip, which adds its own start and Wine's answer to the
copy's time) and to a complete BMP file (default action continuous saving as
BMP), in the same desktop. Both times hold the same capture; the difference between them is
the copy against the save. Prints the median of RUNS for each and the ratio copy / save
(target <= 1).
usage: copy_bench.py [RUNS]   (after scripts/build win64; needs a free display: it starts its
own Xvfb and Wine desktop when DISPLAY is not set)"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "capture"))
from scrivel_bench import Scrivel, bench, wait_overlay_gone, windows_path  # noqa: E402

POLL_S = 0.002
PROBE = os.path.join(bench.BINARY_DIR, "tests", "capture", "clipboard_probe.exe")


def bmp_complete(path):
    """True once the file is as long as its header says."""
    try:
        with open(path, "rb") as f:
            head = f.read(6)
        return len(head) == 6 and os.path.getsize(path) == int.from_bytes(head[2:6], "little")
    except OSError:
        return False


def time_hot_key(done, what):
    bench.focus_desktop()
    start = time.perf_counter()
    subprocess.run(["xdotool", "key", "Print"], check=True)
    bench.wait_until(done, what, 60, POLL_S)
    elapsed = time.perf_counter() - start
    wait_overlay_gone()
    return elapsed


def clipboard_offers_picture():
    done = subprocess.run(["xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"],
                          capture_output=True, timeout=30)
    return done.returncode == 0 and b"image/bmp" in done.stdout


def time_copies(runs):
    s = Scrivel("copy_bench", CaptureMode=2, DefaultAction=2, DefaultColorMode=6)
    times = []
    try:
        s.start("-m")
        for n in range(runs):
            subprocess.run([bench.WINE_RUN, PROBE, "empty"], check=True, timeout=60)
            bench.wait_until(lambda: not clipboard_offers_picture(), "the clipboard emptied", 30)
            times.append(time_hot_key(clipboard_offers_picture, f"copy {n} on the clipboard"))
    finally:
        s.stop()
    return times


def time_saves(runs):
    s = Scrivel("save_bench", CaptureMode=2, DefaultAction=5, DefaultColorMode=6)
    s.set_options(SavePath=windows_path(s.shot("screen.bmp")))
    times = []
    try:
        s.start("-m")
        for n in range(1, runs + 1):
            path = s.shot(f"screen{n:04d}.bmp")
            times.append(time_hot_key(lambda: bmp_complete(path), f"screen{n:04d}.bmp complete"))
    finally:
        s.stop()
    return times, s.shot("screen0001.bmp")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    copies = time_copies(runs)
    saves, first = time_saves(runs)
    with open(first, "rb") as f:
        head = f.read(26)
    width, height = int.from_bytes(head[18:22], "little"), int.from_bytes(head[22:26], "little")
    a, b = statistics.median(copies), statistics.median(saves)
    print(f"whole screen {width}x{height} true colour, hot key to done, median of {runs}: "
          f"copy to the clipboard {a * 1000:.0f} ms, save as BMP {b * 1000:.0f} ms, ratio {a / b:.2f}")


if __name__ == "__main__":
    main()
