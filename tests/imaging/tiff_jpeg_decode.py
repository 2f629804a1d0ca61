#!/usr/bin/python3
"""Decodes image files with Pillow for the JPEG and TIFF writer tests.

Usage: tiff_jpeg_decode.py FILE...
For each FILE writes FILE.pillow: the pixels top row first, as red, green, blue bytes, or
for 16-bit grey pictures as little-endian 16-bit values. Prints one line per file:
"FILE MODE WIDTH HEIGHT" (MODE rgb or grey16) or "FILE error TEXT".
"""
import sys

from PIL import Image


def main():
    for name in sys.argv[1:]:
        try:
            with Image.open(name) as im:
                im.load()
                if im.mode in ("I;16", "I;16L"):
                    data, mode = im.tobytes("raw", "I;16"), "grey16"
                else:
                    data, mode = im.convert("RGB").tobytes(), "rgb"
                with open(name + ".pillow", "wb") as out:
                    out.write(data)
                print(name, mode, im.width, im.height)
        except Exception as error:  # report and go on with the next file
            print(name, "error", str(error).replace("\n", " "))
    return 0


if __name__ == "__main__":
    sys.exit(main())
