#!/usr/bin/python3
"""Decodes image files with Pillow for the writer tests.

Usage: decode_pillow.py FILE...
For each FILE writes FILE.pillow.rgb: the pixels as red, green, blue bytes, top row first.
Prints one line per file: "FILE WIDTH HEIGHT TRANSPARENCY" (the transparent index, or
"none") or "FILE error TEXT".
"""
import sys

from PIL import Image


def main():
    for name in sys.argv[1:]:
        try:
            with Image.open(name) as im:
                im.load()
                rgb = im.convert("RGB")
                with open(name + ".pillow.rgb", "wb") as out:
                    out.write(rgb.tobytes())
                print(name, im.width, im.height, im.info.get("transparency", "none"))
        except Exception as error:  # report and go on with the next file
            print(name, "error", str(error).replace("\n", " "))
    return 0


if __name__ == "__main__":
    sys.exit(main())
