#!/usr/bin/python3
"""PNG peer for gif_png_bench: Pillow (libpng-style encoder over zlib) at level 6.

Usage: pillow_png.py RAW WIDTH HEIGHT OUT.png OURS.png REPEATS
Encodes the raw RGB picture REPEATS times and prints "SECONDS SIZE CHECK": the best time of
one encode (in memory, the file written once afterwards), the file size, and "same" when
OURS.png decodes to exactly the raw pixels ("differs" otherwise).
"""
import io
import sys
import time

from PIL import Image


def main():
    raw, width, height, out, ours, repeats = sys.argv[1:7]
    size = (int(width), int(height))
    with open(raw, "rb") as f:
        pixels = f.read()
    picture = Image.frombytes("RGB", size, pixels)
    best = None
    data = b""
    for _ in range(int(repeats)):
        buffer = io.BytesIO()
        start = time.perf_counter()
        picture.save(buffer, "PNG", compress_level=6)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        data = buffer.getvalue()
    with open(out, "wb") as f:
        f.write(data)
    with Image.open(ours) as decoded:
        check = "same" if decoded.convert("RGB").tobytes() == pixels else "differs"
    print(f"{best:.6f} {len(data)} {check}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
