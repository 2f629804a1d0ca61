#!/usr/bin/python3
"""Scrivel's copy to the clipboard against writing the same picture as BMP through the save
pipeline, for a whole-screen true-colour capture of a 1920 x 1080 desktop, timed inside Wine
on one clock (QueryPerformanceCounter, the system's):
- Scrivel, run with SCRIVEL_TRACE, stamps the hot key's capture start, the capture's end and
  its default action's start and end;
- the copy is done when another program sees it: clipboard_probe.exe, a clipboard format
  listener, stamps the change that puts CF_DIB on the clipboard (default action copy);
- the save is done when its action returns, the BMP file written and closed (default action
  continuous saving as BMP); the script checks the file is complete.
Both are measured from the capture's end (the picture in memory) and from the hot key. It
also copies the same amount of pixels to the clipboard in a bare program (clipboard_probe
put) to show what the clipboard costs under Wine by itself. Prints medians of RUNS and the
ratios copy / save (target <= 1). It starts a Wine desktop of its own of 1920 x 1080
(scripts/wine-desktop with SCV_DESKTOP_SIZE) and stops it at the end.
usage: copy_bench.py [RUNS]   (after scripts/build win64)"""
import os
import queue
import statistics
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "capture"))
from scrivel_bench import Scrivel, bench, wait_overlay_gone, windows_path  # noqa: E402

SIZE = "1920x1080"
POLL_S = 0.002
PROBE = os.path.join(bench.BINARY_DIR, "tests", "capture", "clipboard_probe.exe")


class Trace:
    """The stamps Scrivel writes to the file SCRIVEL_TRACE names, in seconds, per capture."""

    NAMES = ("capture-start", "capture-end", "action-start", "action-end")

    def __init__(self, folder):
        self.path = os.path.join(folder, "trace.txt")

    def environment(self):
        return {"SCRIVEL_TRACE": windows_path(self.path)}

    def captures(self):
        """One dict of name -> seconds per whole capture traced so far."""
        try:
            with open(self.path) as f:
                lines = [line.split() for line in f]
        except OSError:
            return []
        runs, current = [], {}
        for name, ticks, frequency in lines:
            current[name] = int(ticks) / int(frequency)
            if name == "action-end":
                if all(n in current for n in self.NAMES):
                    runs.append(current)
                current = {}
        return runs

    def wait(self, count):
        bench.wait_until(lambda: len(self.captures()) >= count, f"trace of capture {count}", 60, POLL_S)
        return self.captures()[count - 1]


class Watcher:
    """clipboard_probe watch: the stamps of the clipboard changes that leave a CF_DIB."""

    def __init__(self, changes):
        self.proc = bench.start(PROBE, "watch", str(changes), stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.seen = []
        line = self.lines.get(timeout=60)
        if line != "watching":
            raise RuntimeError(f"clipboard_probe watch: {line!r}")

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.strip())

    def wait(self, count, what):
        def arrived():
            while not self.lines.empty():
                _, ticks, frequency = self.lines.get().split()
                self.seen.append(int(ticks) / int(frequency))
            return len(self.seen) >= count
        bench.wait_until(arrived, what, 60, POLL_S)
        return self.seen[count - 1]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def hot_key(done, what):
    bench.focus_desktop()
    subprocess.run(["xdotool", "key", "Print"], check=True)
    result = done(what)
    wait_overlay_gone()
    return result


def start_traced(s):
    """Starts Scrivel (whole-screen mode, true colour, its options set) writing its stamps."""
    s.set_options(CaptureMode=2, DefaultColorMode=6)
    trace = Trace(s.folder)
    os.environ.update(trace.environment())
    try:
        s.start("-m")
    finally:
        os.environ.pop("SCRIVEL_TRACE")
    return s, trace


def time_copies(runs):
    """Per capture: (capture end, hot key, copy seen by the watcher, action end) stamps."""
    s, trace = start_traced(Scrivel("copy_bench", DefaultAction=2))
    watcher = Watcher(runs)
    results = []
    try:
        for n in range(1, runs + 1):
            subprocess.run([bench.WINE_RUN, PROBE, "empty"], check=True, timeout=60)
            seen = hot_key(lambda what: watcher.wait(n, what), f"copy {n} seen on the clipboard")
            stamps = trace.wait(n)
            stamps["done"] = seen
            results.append(stamps)
    finally:
        watcher.stop()
        s.stop()
    return results


def time_saves(runs):
    s = Scrivel("save_bench", DefaultAction=5)
    s.set_options(SavePath=windows_path(s.shot("screen.bmp")))
    s, trace = start_traced(s)
    results = []
    try:
        for n in range(1, runs + 1):
            path = s.shot(f"screen{n:04d}.bmp")
            stamps = hot_key(lambda what: trace.wait(n), f"save {n} traced")
            if not bench.picture_complete(path):
                raise RuntimeError(f"{path} is not complete when the save returned")
            stamps["done"] = stamps["action-end"]
            results.append(stamps)
    finally:
        s.stop()
    return results, s.shot("screen0001.bmp")


def bare_copies(width, height, runs):
    """Medians of each step of clipboard_probe put, in ms."""
    done = subprocess.run([bench.WINE_RUN, PROBE, "put", str(width), str(height), str(runs)],
                          capture_output=True, text=True, timeout=300, check=True)
    steps = {}
    for line in done.stdout.split("\n"):
        f = line.split()
        for name, value in zip(f[1::2], f[2::2]):
            steps.setdefault(name, []).append(float(value))
    return {name: statistics.median(values) for name, values in steps.items()}


def median_ms(results, start, end):
    return statistics.median(r[end] - r[start] for r in results) * 1000


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    for path in (PROBE, os.path.join(bench.BINARY_DIR, "bin", "Scrivel.exe")):
        if not os.path.exists(path):
            sys.exit(f"{path} is missing: run scripts/build win64 first")
    os.environ.pop("DISPLAY", None)
    os.environ["SCV_DESKTOP_SIZE"] = SIZE
    stop = bench.start_desktop(tempfile.mkdtemp(prefix="scv-copy-bench-"))
    try:
        copies = time_copies(runs)
        saves, first = time_saves(runs)
        with open(first, "rb") as f:
            head = f.read(30)
        width, height = int.from_bytes(head[18:22], "little"), int.from_bytes(head[22:26], "little")
        bits = int.from_bytes(head[28:30], "little")
        bare = bare_copies(width, height, runs)
    finally:
        stop()
    print(f"whole screen {width}x{height}, {bits}-bit, medians of {runs}, ms "
          f"(Scrivel's stamps and the clipboard listener's, one clock inside Wine):")
    rows = [("hot key to capture end", "capture-start", "capture-end"),
            ("action call", "action-start", "action-end"),
            ("capture end to done", "capture-end", "done"),
            ("hot key to done", "capture-start", "done")]
    print(f"  {'':24}{'copy':>9}{'save BMP':>10}{'ratio':>8}")
    for label, start, end in rows:
        a, b = median_ms(copies, start, end), median_ms(saves, start, end)
        print(f"  {label:24}{a:9.1f}{b:10.1f}{a / b:8.2f}")
    print(f"  copy: action end to CF_DIB seen by the listener {median_ms(copies, 'action-end', 'done'):.1f}")
    print("  bare copy of the same pixels in clipboard_probe put: " +
          ", ".join(f"{name} {value:.1f}" for name, value in bare.items()) +
          f", total {sum(bare.values()):.1f}")
    a, b = median_ms(copies, "capture-end", "done"), median_ms(saves, "capture-end", "done")
    print(f"copy to the clipboard {a:.1f} ms, save as BMP {b:.1f} ms, from the capture's end to done: "
          f"ratio {a / b:.2f}")


if __name__ == "__main__":
    main()
