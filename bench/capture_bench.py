#!/usr/bin/python3
"""Scrivel's capture path against ImageMagick's screenshot: the time from the capture hot
key to a whole-screen PNG on disk (Print Screen in the Wine desktop, whole-screen mode,
continuous saving as PNG), and `import -window root` writing a PNG of the same display in
the same run. Prints the median of RUNS for each and the ratio ours / import.
usage: capture_bench.py [RUNS]   (after scripts/build win64; needs a free display: it starts
its own Xvfb and Wine desktop when DISPLAY is not set)"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "capture"))
from scrivel_bench import Scrivel, bench, wait_overlay_gone  # noqa: E402

POLL_S = 0.002


def time_hot_key(s, n):
    path = s.shot(f"screen{n:04d}.png")
    bench.focus_desktop()
    start = time.perf_counter()
    subprocess.run(["xdotool", "key", "Print"], check=True)
    bench.wait_until(lambda: bench.picture_complete(path), f"screen{n:04d}.png complete", 60, POLL_S)
    elapsed = time.perf_counter() - start
    wait_overlay_gone()
    return elapsed


def time_import(folder, n):
    path = os.path.join(folder, f"import{n}.png")
    start = time.perf_counter()
    subprocess.run(["import", "-window", "root", path], check=True)
    return time.perf_counter() - start


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    s = Scrivel("bench", CaptureMode=2, DefaultAction=5)
    try:
        s.start("-m")
        ours = [time_hot_key(s, n) for n in range(1, runs + 1)]
    finally:
        s.stop()
    theirs = [time_import(s.shots, n) for n in range(runs)]
    a, b = statistics.median(ours), statistics.median(theirs)
    size = os.path.getsize(s.shot("screen0001.png")), os.path.getsize(os.path.join(s.shots, "import0.png"))
    print(f"whole screen to PNG, median of {runs}: Scrivel (hot key to file) {a * 1000:.0f} ms, "
          f"import -window root {b * 1000:.0f} ms, ratio {a / b:.2f}")
    print(f"PNG sizes: Scrivel {size[0]} bytes, import {size[1]} bytes")


if __name__ == "__main__":
    main()
