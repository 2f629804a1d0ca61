#!/usr/bin/python3
"""Scrivel's Adjust view: one mouse move while a crop line is dragged against one full repaint
of the view, over a 1920 x 1080 true-colour working picture at zoom 1 (bench/adjust_view_bench.cpp
prints both and the ratio; target < 0.1). It starts a Wine desktop of its own of 1920 x 1200
(scripts/wine-desktop with SCV_DESKTOP_SIZE), so that the view shows the picture nearly whole,
and stops it at the end.
usage: adjust_bench.py [MOVES]   (after scripts/build win64)"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wine"))
import bench  # noqa: E402

SIZE = "1920x1200"


def main():
    moves = sys.argv[1] if len(sys.argv) > 1 else "500"
    program = os.path.join(bench.BINARY_DIR, "bench", "adjust_view_bench.exe")
    if not os.path.exists(program):
        sys.exit(f"{program} is missing: run scripts/build win64 first")
    os.environ.pop("DISPLAY", None)
    os.environ["SCV_DESKTOP_SIZE"] = SIZE
    stop = bench.start_desktop(tempfile.mkdtemp(prefix="scv-adjust-bench-"))
    try:
        done = subprocess.run([bench.WINE_RUN, program, moves], capture_output=True, text=True, timeout=600)
        print(done.stdout, end="")
        if done.returncode != 0:
            sys.exit(f"adjust_view_bench failed ({done.returncode}): {done.stderr[-500:]}")
    finally:
        stop()


if __name__ == "__main__":
    main()
