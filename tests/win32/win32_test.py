"""The shipped 32-bit programs under the 32-bit Wine, held against the 64-bit build of the same
sources: a fault of the 32-bit data model or calling conventions shows as a difference.
usage: win32_test.py CASE

Runs with SCV_BINARY_DIR the win32 build, SCV_WIN64_DIR the win64 build and SCV_WINE_SCRIPTS
scripts/wine32, whose prefix runs programs of both builds.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "wine"))
sys.path.insert(0, os.path.join(HERE, "..", "lister_app"))
import bench  # noqa: E402
from ftp_peer import Vsftpd  # noqa: E402
from PIL import Image  # noqa: E402
from treevox_gui_test import (  # noqa: E402
    App, CONNECT, LIST_R, PASV, connect_to, entries_of, oracle_report, same_text, served_site,
    winpath)

check = bench.check
BIN32 = os.path.join(bench.BINARY_DIR, "bin")
WIN64_DIR = os.environ.get("SCV_WIN64_DIR", os.path.join(bench.SOURCE_DIR, "build", "win64"))
BIN64 = os.path.join(WIN64_DIR, "bin")


def run(*args, timeout=300):
    return subprocess.run([bench.WINE_RUN, *args], capture_output=True, timeout=timeout)


def same_files(folder32, folder64, names):
    for name in names:
        with open(os.path.join(folder32, name), "rb") as f:
            a = f.read()
        with open(os.path.join(folder64, name), "rb") as f:
            b = f.read()
        check(len(a) > 0, f"{name}: the 32-bit file is empty")
        at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
        check(a == b, f"{name}: the 32-bit and 64-bit files differ at byte {at} "
              f"(sizes {len(a)}, {len(b)})")


# --- scrivel-convert -------------------------------------------------------------------------

def bmp4(path, width, height):
    """A 4-bit BMP (Pillow writes none): 16 palette colours in diagonal bands."""
    row = (width * 4 + 31) // 32 * 4
    palette = b"".join(bytes((16 * i, 255 - 16 * i, (80 * i) & 255, 0)) for i in range(16))
    pixels = bytearray()
    for y in range(height):
        line = bytearray(row)
        for x in range(width):
            line[x // 2] |= ((x + y) % 16) << (4 if x % 2 == 0 else 0)
        pixels += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
    offset = 14 + len(header) + len(palette)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        f.write(header + palette + pixels)


def convert_inputs(folder):
    """Pictures of every depth the converter reads, with widths that need row padding."""
    rgb = Image.new("RGB", (61, 37))
    rgb.putdata([((x * 4) & 255, (y * 7) & 255, (x * y) & 255)
                 for y in range(37) for x in range(61)])
    inputs = {"rgb24.bmp": rgb, "p8.bmp": rgb.quantize(200), "g8.bmp": rgb.convert("L"),
              "bw1.bmp": rgb.convert("1")}
    for name, picture in inputs.items():
        picture.save(os.path.join(folder, name), dpi=(96, 96))
    bmp4(os.path.join(folder, "p4.bmp"), 33, 9)
    return sorted(inputs) + ["p4.bmp"]


@bench.no_desktop
def convert_formats():
    """scrivel-convert.exe of both builds writes every format, each colour mode, JPEG
    qualities and Group 4 TIFF from the same inputs; the 32-bit files equal the 64-bit ones."""
    work = tempfile.mkdtemp(prefix="scv-w32-convert-")
    try:
        inputs = convert_inputs(work)
        jobs = []  # (options, input, output name)
        for source in inputs:
            for ext in ("bmp", "gif", "jpg", "png", "tif"):
                jobs.append(([], source, f"{source[:-4]}.{ext}"))
        for mode in range(1, 7):
            for ext in ("bmp", "gif", "jpg", "png", "tif"):
                jobs.append((["-m", str(mode)], "rgb24.bmp", f"m{mode}.{ext}"))
        jobs += [(["-q", "30"], "rgb24.bmp", "q30.jpg"), (["-q", "100"], "p8.bmp", "q100.jpg"),
                 (["--g4"], "bw1.bmp", "g4.tif"), (["-m", "2", "--g4"], "rgb24.bmp", "m2g4.tif")]
        # Each conversion is started directly, like every other program of the bench: under
        # cmd, a start that Wine refuses is reported as an unknown command and its reason is
        # lost, where here it is the job's own exit status and Wine's message.
        outputs = {}
        for bits, folder in (("32", BIN32), ("64", BIN64)):
            out = os.path.join(work, f"out{bits}")
            os.makedirs(out)
            converter = os.path.join(folder, "scrivel-convert.exe")
            for options, source, target in jobs:
                done = run(converter, *options, winpath(os.path.join(work, source)),
                           winpath(os.path.join(out, target)))
                check(done.returncode == 0, f"{bits}-bit {' '.join(options)} {source} -> {target}: "
                      f"exit {done.returncode} {done.stderr.decode('gbk', 'replace')!r}")
            outputs[bits] = out
        names = [target for _, _, target in jobs]
        same_files(outputs["32"], outputs["64"], names)
        for name in names:  # and they are pictures, not the same garbage twice
            with Image.open(os.path.join(outputs["32"], name)) as picture:
                picture.load()
        print(f"{len(names)} files equal")
    finally:
        shutil.rmtree(work, ignore_errors=True)


# --- treevox.com -----------------------------------------------------------------------------

@bench.no_desktop
def treevox_command():
    """treevox.com of both builds lists vsftpd recursively and folder by folder, passive and
    active, into each report; the 32-bit reports equal the 64-bit ones."""
    root, pub = served_site()
    server = Vsftpd(root)
    work = tempfile.mkdtemp(prefix="scv-w32-treevox-")
    try:
        url = f"ftp://127.0.0.1:{server.port}/pub"
        runs = {"recursive.txt": [], "per-folder.txt": ["--per-folder"],
                "active.txt": ["--active"], "per-folder-active.txt": ["--per-folder", "--active"],
                "list.txt": ["--report", "list"], "urls.txt": ["--per-folder", "--report", "url"],
                "page.htm": ["--report", "html"], "tree.json": ["--per-folder", "--report", "json"]}
        for bits, folder in (("32", BIN32), ("64", BIN64)):
            os.makedirs(os.path.join(work, bits))
            for name, options in runs.items():
                done = run(os.path.join(folder, "treevox.com"), *options, "-o",
                           winpath(os.path.join(work, bits, name)), url)
                check(done.returncode == 0, f"{bits}-bit treevox {' '.join(options)}: exit "
                      f"{done.returncode} {done.stderr.decode('gbk', 'replace')!r}")
        same_files(os.path.join(work, "32"), os.path.join(work, "64"), runs)
        with open(os.path.join(work, "32", "recursive.txt"), "rb") as f:
            report = f.read()
        for name in (b"readme.txt", "报告.txt".encode("gbk"), b"v1.zip", b"empty"):
            check(name in report, f"{name!r} is not in the report: {report!r}")
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(root, ignore_errors=True)


# --- Treevox.exe -----------------------------------------------------------------------------

def treevox_run():
    """The 32-bit dialog lists vsftpd (passive, recursive); its saved view is the report the
    writers make of the served folder."""
    root, pub = served_site()
    server = Vsftpd(root)
    app = App()
    try:
        connect_to(app, server.port)
        app.set_check(PASV, True)
        app.set_check(LIST_R, True)
        app.click(CONNECT)
        box, text = app.message(timeout=120)
        check(text.startswith("226"), f"closing message {text!r}")
        app.answer(box)
        same_text(app.view(), oracle_report(entries_of(pub), f"ftp://127.0.0.1:{server.port}/pub"),
                  "the view")
    finally:
        app.end(servers=[server], folders=[root])


CASES = {f.__name__: f for f in (convert_formats, treevox_command, treevox_run)}

if __name__ == "__main__":
    bench.run_case(CASES, __doc__)
