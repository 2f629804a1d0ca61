#!/usr/bin/python3
"""treevox --connections 8 against one connection and lftp, on a server that answers slowly.

Usage (after scripts/build native): /usr/bin/python3 bench/treevox_connections_bench.py [RUNS]

The 2,000-folder tree of ftp_bench.py (20 folders of 99 subfolders, two small files in each)
is served over loopback by tests/treevox/slow_ftp_server.py (pyftpdlib, one thread per
session), which holds every reply for 10 ms as a distant server's would take to arrive. Timed:
`treevox --per-folder --connections 8`, `treevox --per-folder` (one connection) and lftp's
`find /` with its cache off; each report goes to /dev/null, and the two treevox reports are
checked to be the same bytes. Each figure is the fastest of RUNS runs (default 1: one run of
the one-connection walk or of lftp takes one to three minutes). Target: 8 connections take
at most 1/5 of the time of both others.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
TREEVOX = os.path.join(TOP, "build", "native", "bin", "treevox")
SERVER = os.path.join(TOP, "tests", "treevox", "slow_ftp_server.py")
DELAY_MS = 10
sys.path.insert(0, HERE)
from ftp_bench import fastest, lftp, make_walk_tree  # noqa: E402


def treevox(port, connections):
    start = time.perf_counter()
    result = subprocess.run([TREEVOX, "ftp://127.0.0.1:%d/" % port, "--per-folder", "--raw",
                             "--connections", str(connections)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True)
    return time.perf_counter() - start, result.stdout


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    if not os.path.exists(TREEVOX):
        sys.exit("treevox_connections_bench: build the native configuration first")
    work = tempfile.mkdtemp(prefix="scv-connections-bench-")
    server = None
    try:
        root = os.path.join(work, "walk")
        count = len(make_walk_tree(root)) + 1
        server = subprocess.Popen(["/usr/bin/python3", SERVER, root, "--delay", str(DELAY_MS)],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        port = int(server.stdout.readline())

        reports = {}

        def walk(connections):
            seconds, reports[connections] = treevox(port, connections)
            return seconds

        eight = fastest(runs, lambda: walk(8))
        one = fastest(runs, lambda: walk(1))
        peer = fastest(runs, lambda: lftp(port, "find / > /dev/null"))
        if reports[8] != reports[1]:
            sys.exit("treevox_connections_bench: the reports of 8 and 1 connections differ")

        print(f"folder by folder, {count} folders, every reply held {DELAY_MS} ms, "
              f"fastest of {runs}:")
        print(f"  treevox --connections 8  {eight:8.3f} s  {eight / count * 1000:6.3f} ms/folder")
        print(f"  treevox, one connection  {one:8.3f} s  {one / count * 1000:6.3f} ms/folder")
        print(f"  lftp find                {peer:8.3f} s  {peer / count * 1000:6.3f} ms/folder")
        print(f"  ratio 8 connections / one  {eight / one:5.3f}  (target <= 0.200)")
        print(f"  ratio 8 connections / lftp {eight / peer:5.3f}  (target <= 0.200)")
    finally:
        if server:
            server.kill()
            server.wait()
            server.stdout.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
