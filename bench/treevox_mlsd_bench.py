#!/usr/bin/python3
"""treevox's folder-by-folder walk with MLSD against the same walk with LIST, same server.

Usage (after scripts/build native): /usr/bin/python3 bench/treevox_mlsd_bench.py [RUNS]

The 2,000-folder tree of ftp_bench.py is served over loopback by tests/treevox/ftp_server.py
(pyftpdlib) twice: as it is, offering MLST, so that `treevox --per-folder` lists each folder
with MLSD; and with --no-mlsd, which refuses MLSD, so that the walk lists each folder with
LIST after that one refusal. Reports go to memory and are checked to be the same bytes. Each
figure is the fastest of RUNS runs (default 2). Target: MLSD / LIST <= 1. Every run opens
2,000 data connections whose ports stay in TIME-WAIT for a minute: more runs, or a run soon
after another, can leave the server no port for PASV ("Address already in use").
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
SERVER = os.path.join(TOP, "tests", "treevox", "ftp_server.py")
sys.path.insert(0, HERE)
from ftp_bench import fastest, make_walk_tree  # noqa: E402


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    if not os.path.exists(TREEVOX):
        sys.exit("treevox_mlsd_bench: build the native configuration first")
    work = tempfile.mkdtemp(prefix="scv-mlsd-bench-")
    servers = []
    try:
        root = os.path.join(work, "walk")
        count = len(make_walk_tree(root)) + 1
        ports = {}
        for name, options in (("MLSD", []), ("LIST", ["--no-mlsd"])):
            server = subprocess.Popen(["/usr/bin/python3", SERVER, root, *options],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            servers.append(server)
            ports[name] = int(server.stdout.readline())

        reports = {}

        def walk(name):
            start = time.perf_counter()
            result = subprocess.run([TREEVOX, "ftp://127.0.0.1:%d/" % ports[name],
                                     "--per-folder", "--raw"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if result.returncode != 0:
                sys.exit("treevox_mlsd_bench: the %s walk failed: %s" % (name, result.stderr))
            reports[name] = result.stdout.replace(b":%d" % ports[name], b":PORT")
            return time.perf_counter() - start

        machine = fastest(runs, lambda: walk("MLSD"))
        listed = fastest(runs, lambda: walk("LIST"))
        if reports["MLSD"] != reports["LIST"]:
            sys.exit("treevox_mlsd_bench: the reports of MLSD and LIST differ")

        print(f"folder by folder, {count} folders, pyftpdlib on loopback, fastest of {runs}:")
        print(f"  treevox, MLSD  {machine:8.3f} s  {machine / count * 1000:6.3f} ms/folder")
        print(f"  treevox, LIST  {listed:8.3f} s  {listed / count * 1000:6.3f} ms/folder")
        print(f"  ratio MLSD / LIST  {machine / listed:5.3f}  (target <= 1)")
    finally:
        for server in servers:
            server.kill()
            server.wait()
            server.stdout.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
