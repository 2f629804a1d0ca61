"""Treevox's whole run, as a user sees it: the time from a click on "连接" to the closing
message box of a recursive passive listing of a generated tree on vsftpd (logon, transfer,
read-back into the tree, totals and the tree report in the view), against lftp listing the
same tree with `ls -alR` into a file. Medians of RUNS (default 3) and the ratio ours / lftp.

usage: /usr/bin/python3 bench/treevox_run_bench.py [RUNS]   (as root, after scripts/build win64;
starts its own Xvfb and Wine desktop unless DISPLAY is set)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lister_app"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "wine"))
import treevox_gui_test as gui  # noqa: E402
from ftp_peer import Vsftpd  # noqa: E402

FOLDERS, FILES = 200, 100  # 20,000 files in 200 folders


def make_tree(root):
    for d in range(FOLDERS):
        folder = os.path.join(root, "pub", f"dir{d:03d}")
        os.makedirs(folder)
        for f in range(FILES):
            with open(os.path.join(folder, f"file{f:03d}.dat"), "wb") as out:
                out.write(b"x" * (f % 7))


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    root = tempfile.mkdtemp(prefix="tvx-bench-")
    os.chmod(root, 0o755)
    make_tree(root)
    server = Vsftpd(root)
    app = gui.App()
    ours, theirs = [], []
    try:
        gui.connect_to(app, server.port)
        for _ in range(runs):
            app.click(gui.CONNECT)
            start = time.perf_counter()
            box, text = app.message(timeout=600)
            ours.append(time.perf_counter() - start)
            app.answer(box)
            out = os.path.join(root, "lftp.txt")
            start = time.perf_counter()
            subprocess.run(["lftp", "-e", f"set cmd:cls-default -l; ls -alR /pub > {out}; quit",
                            f"ftp://anonymous:x@127.0.0.1:{server.port}"], check=True,
                           capture_output=True, timeout=600)
            theirs.append(time.perf_counter() - start)
    finally:
        app.end(servers=[server], folders=[root])
    a, b = statistics.median(ours), statistics.median(theirs)
    print(f"Treevox run of {FOLDERS * FILES} files: {a:.2f} s; lftp ls -alR: {b:.2f} s; "
          f"ratio ours/lftp {a / b:.2f} (click-to-message includes the GUI report)")


if __name__ == "__main__":
    main()
