"""Treevox's whole run, as a user sees it: the time from a click on "连接" to the closing
message box of a recursive passive listing of a generated tree on vsftpd (logon, transfer,
read-back into the tree, totals and the tree report in the view), against the Windows command
treevox.com writing the same report under the same Wine (its process start included), and
against lftp listing the same tree with `ls -alR` into a file. Medians of RUNS (default 3), the
ratios ours / treevox.com and ours / lftp, and where the dialog's time goes: the program writes
its timings when TREEVOX_TRACE names a file (see lister/app/run_trace.h).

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
import bench  # noqa: E402
import treevox_gui_test as gui  # noqa: E402
from ftp_peer import Vsftpd  # noqa: E402

# The parts of a run, each ended by the first trace mark that passes its test.
PHASES = [
    ("logon", lambda what, text: what == "log" and text.startswith("\\r\\nTYPE I")),
    ("transfer", None),  # ends with the view emptied for the read-back (see split_phases)
    ("read-back into the tree", lambda what, text: text == "Calculate total length..."),
    ("totals", lambda what, text: text == "Prepare for output..."),
    ("report writing and stream-in", lambda what, text: what == "stream-in"),
    ("bringing the dialog to the front", lambda what, text: what == "closing"),
]
CALLS = ["pump", "name", "append", "clear", "stream"]


def read_trace(path):
    """The trace's marks: (ms since the click, what, text, {call: (ms, count)})."""
    marks = []
    with open(path, encoding="gbk", errors="replace") as f:
        for line in f:
            head, _, calls = line.rstrip("\n").partition(" | ")
            at, what, text = head.split(" ", 2)
            spent = {}
            for part in calls.split(" "):
                if "/" in part:
                    ms, count = part.split("/")
                    spent[name] = (float(ms), int(count))
                else:
                    name = part
            marks.append((float(at), what, text.strip('"'), spent))
    return marks


def split_phases(marks):
    """Wall time and view-call times of each phase."""
    phases = {name: {"wall": 0.0, **{c: 0.0 for c in CALLS}} for name, _ in PHASES}
    index, previous, waiting, clears = 0, 0.0, False, 0
    for at, what, text, spent in marks:
        name, ends = PHASES[index]
        for call in CALLS:
            phases[name][call] += spent.get(call, (0.0, 0))[0]
        if name == "transfer":
            waiting = waiting or (what == "log" and "Waiting for response" in text)
            clears += waiting and what == "clear"
            done = clears == 2
        else:
            done = ends(what, text)
        if done:
            phases[name]["wall"] = at - previous
            previous = at
            index += 1
            if index == len(PHASES):
                break
    return phases, previous


def stream_in_cpu(marks):
    """The dialog thread's processor time in the report's stream-in (ms), from its mark."""
    for _, what, text, _ in marks:
        if what == "stream-in" and text.startswith("cpu "):
            return float(text[4:])
    return 0.0


def wine_costs(report, listing, target):
    """The view's calls timed alone by richedit_probe: {name: (ms, count)}."""
    proc = bench.start(os.path.join(bench.BINARY_DIR, "tests", "lister_app", "richedit_probe.exe"),
                       gui.winpath(report), gui.winpath(listing), gui.winpath(target),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    proc.wait(timeout=600)
    costs = {}
    with open(target) as f:
        for line in f:
            name, ms, count = line.split()
            costs[name] = (float(ms), int(count))
    return costs


def command_run(port, target):
    """treevox.com's run of the same listing under the same Wine, process start included."""
    start = time.perf_counter()
    proc = bench.start(os.path.join(gui.BIN, "treevox.com"), f"ftp://127.0.0.1:{port}/pub",
                       "-o", gui.winpath(target), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    code = proc.wait(timeout=600)
    elapsed = time.perf_counter() - start
    if code != 0:
        raise RuntimeError(f"treevox.com exited {code}")
    return elapsed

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
    trace = os.path.join(root, "trace.txt")
    os.environ["TREEVOX_TRACE"] = gui.winpath(trace)
    app = gui.App()
    ours, seen, command, theirs, breakdowns, probes, cpus = [], [], [], [], [], [], []
    try:
        gui.connect_to(app, server.port)
        for _ in range(runs):
            if os.path.exists(trace):
                os.remove(trace)
            app.click(gui.CONNECT)
            start = time.perf_counter()
            box, text = app.message(timeout=600)
            seen.append(time.perf_counter() - start)
            app.answer(box)
            marks = read_trace(trace)
            phases, total = split_phases(marks)
            cpus.append(stream_in_cpu(marks))
            ours.append(total / 1000)
            breakdowns.append(phases)
            command.append(command_run(server.port, os.path.join(root, "command.txt")))
            out = os.path.join(root, "lftp.txt")
            start = time.perf_counter()
            subprocess.run(["lftp", "-e", f"set cmd:cls-default -l; ls -alR /pub > {out}; quit",
                            f"ftp://anonymous:x@127.0.0.1:{server.port}"], check=True,
                           capture_output=True, timeout=600)
            theirs.append(time.perf_counter() - start)
            # The bare program's view calls right after each run, under the same load.
            probes.append(wine_costs(os.path.join(root, "command.txt"), out,
                                     os.path.join(root, "probe.txt")))
    finally:
        app.end(servers=[server], folders=[root])
    a, c, b = statistics.median(ours), statistics.median(command), statistics.median(theirs)
    print(f"Treevox dialog run of {FOLDERS * FILES} files, click to closing box: {a:.2f} s "
          f"(as the bench saw it, box found by polling: {statistics.median(seen):.2f} s)")
    print(f"treevox.com, same listing and report, process start included: {c:.2f} s")
    print(f"lftp ls -alR: {b:.2f} s")
    print(f"ratio dialog/treevox.com {a / c:.2f} (target <= 1.2); ratio dialog/lftp {a / b:.2f}")
    print("where the dialog's time goes (medians, ms; view calls within each phase):")
    print(f"  {'phase':34} {'wall':>8} {'pumping':>8} {'showname':>8} {'log+scroll':>10} "
          f"{'emptying':>8} {'stream-in':>9}")
    for name, _ in PHASES:
        row = {k: statistics.median(p[name][k] for p in breakdowns) for k in ["wall", *CALLS]}
        print(f"  {name:34} {row['wall']:8.1f} {row['pump']:8.1f} {row['name']:8.1f} "
              f"{row['append']:10.1f} {row['clear']:8.1f} {row['stream']:9.1f}")
    print(f"  the stream-in's processor time on the dialog thread: "
          f"{statistics.median(cpus):.1f} ms (the rest of its wall time the thread waited)")
    print("the same view calls in a bare program under the same Wine (medians, ms, count; "
          "-cpu: the thread's processor time):")
    for name in probes[0]:
        ms = statistics.median(p[name][0] for p in probes)
        print(f"  {name:20} {ms:8.1f} {probes[0][name][1]:6d}")
    rest = a * 1000 - statistics.median(p["report writing and stream-in"]["stream"]
                                        for p in breakdowns)
    print(f"dialog run without its stream-in: {rest / 1000:.2f} s, ratio to treevox.com "
          f"{rest / 1000 / c:.2f}")


if __name__ == "__main__":
    main()
