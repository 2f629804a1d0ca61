"""Draws the program's icon (treevox.ico, 16, 24, 32, 48 and 64 pixels: the small and large
icon sizes from 96 to 192 dots per inch); the hand cursor over links is drawn by the program
itself (common/win). Run with /usr/bin/python3 (Pillow) from this folder after a change; the
generated files are committed beside this script."""
import io
import struct

from PIL import Image, ImageDraw

NAVY = (24, 60, 120, 255)
GREEN = (46, 150, 72, 255)
GOLD = (236, 176, 40, 255)
WHITE = (255, 255, 255, 255)


def draw_icon_16():
    """The 16-pixel icon drawn pixel by pixel, so that the three folders stay apart."""
    image = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([0, 0, 15, 15], radius=2, fill=NAVY)
    d.rectangle([3, 2, 3, 13], fill=WHITE)
    for top, colour in ((2, GOLD), (7, GOLD), (12, GREEN)):
        d.rectangle([3, top + 1, 6, top + 1], fill=WHITE)
        d.rectangle([7, top - 1, 9, top - 1], fill=colour)
        d.rectangle([7, top, 13, top + 2], fill=colour)
    return image


def draw_icon(size):
    """A folder tree: a dark tile with a white trunk and three branches ending in folders."""
    if size == 16:
        return draw_icon_16()
    s = size / 32.0
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([0, 0, size - 1, size - 1], radius=max(2, int(5 * s)), fill=NAVY)
    line = max(1, round(2 * s))
    trunk_x = round(8 * s)
    d.rectangle([trunk_x, round(5 * s), trunk_x + line - 1, round(25 * s) + line - 1], fill=WHITE)
    for y, colour in ((7, GOLD), (16, GOLD), (25, GREEN)):
        cy = round(y * s)
        d.rectangle([trunk_x, cy, round(14 * s), cy + line - 1], fill=WHITE)
        # A folder: a small tab over a wider body, three pixels of gap to the next one.
        left, top = round(14 * s), cy - round(3 * s)
        right, bottom = round(27 * s), cy + round(3 * s)
        tab = max(1, round(1 * s))
        d.rectangle([left, top, left + round(5 * s), top + tab], fill=colour)
        d.rectangle([left, top + tab, right, bottom], fill=colour)
    return image


def write_ico(path, images):
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for image in images:
        blob = bmp_icon(image)
        w = image.width % 256
        entries.append(struct.pack("<BBBBHHII", w, w, 0, 0, 1, 32, len(blob), offset))
        offset += len(blob)
        blobs.append(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)))
        f.writelines(entries)
        f.writelines(blobs)


def bmp_icon(image, bpp=32):
    """The classic icon image: BITMAPINFOHEADER of double height, bottom-up BGRA rows, then
    the 1-bit AND mask (rows padded to 4 bytes)."""
    w, h = image.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, bpp, 0, 0, 0, 0, 0, 0)
    px = image.load()
    colour = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = px[x, y]
            colour += bytes((b, g, r, a))
    stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if px[x, y][3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + bytes(colour) + bytes(mask)


if __name__ == "__main__":
    write_ico("treevox.ico", [draw_icon(n) for n in (16, 24, 32, 48, 64)])
    draw_icon(32).resize((128, 128), Image.NEAREST).save("/tmp/treevox_icon_preview.png")
