"""Peer decoders and encoders for the image library's oracle tests (Pillow, ImageMagick).

  oracle.py make DIR     writes BMP files made by Pillow and ImageMagick (plus one
                         hand-coded RLE4 file) into DIR, each with NAME.rgb holding the
                         pixels a peer decodes (RGB, rows top first), and DIR/files.txt
                         listing "NAME BITS" per file
  oracle.py decode FILE  prints "WIDTH HEIGHT XPPM YPPM" and the hex RGB pixels as
                         Pillow decodes FILE
"""
import os
import struct
import subprocess
import sys

from PIL import Image

W, H = 13, 7


def pattern(colours):
    """An asymmetric picture: an F-like shape over diagonal stripes."""
    img = Image.new("RGB", (W, H))
    for y in range(H):
        for x in range(W):
            c = (x * 3 + y * 5 + (x * y) % 4) % len(colours)
            if x == 1 or (y == 1 and x < 8) or (y == 3 and x < 5):
                c = 0
            img.putpixel((x, y), colours[c])
    return img


def peer_rgb(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout


def make(folder):
    listing = []

    def pil(name, img, bits):
        path = os.path.join(folder, name)
        img.save(path, format="BMP")
        with Image.open(path) as back:
            data = back.convert("RGB").tobytes()
        with open(path + ".rgb", "wb") as f:
            f.write(data)
        listing.append((name, bits))

    def magick(name, source, args, bits, prefix="BMP3:"):
        path = os.path.join(folder, name)
        subprocess.run(["convert", source] + args + [prefix + path], check=True)
        with open(path, "rb") as f:
            head = f.read(34)
        got_bits, compression = struct.unpack("<HI", head[28:34])
        if got_bits != bits:
            raise SystemExit("%s: ImageMagick wrote %d bits, not %d" % (name, got_bits, bits))
        with open(path + ".rgb", "wb") as f:
            f.write(peer_rgb(path))
        listing.append((name, bits))
        return compression

    twenty = [((i * 53) % 256, (i * 97 + 40) % 256, (i * 29 + 7) % 256) for i in range(20)]
    sixteen = twenty[:12]
    pil("pil1.bmp", pattern([(0, 0, 0), (255, 255, 255)]).convert("1", dither=Image.NONE), 1)
    pil("pil8p.bmp", pattern(sixteen).quantize(colors=12, dither=Image.NONE), 8)
    pil("pil8l.bmp", pattern(twenty).convert("L"), 8)
    pil("pil24.bmp", pattern(twenty), 24)
    rgba = pattern(twenty).convert("RGBA")
    rgba.putalpha(200)
    pil("pil32.bmp", rgba, 32)

    src12 = os.path.join(folder, "src12.ppm")
    pattern(sixteen).save(src12)
    src20 = os.path.join(folder, "src20.ppm")
    pattern(twenty).save(src20)
    src2 = os.path.join(folder, "src2.ppm")
    pattern([(10, 20, 30), (250, 200, 150)]).save(src2)
    # Channel values that 5- and 6-bit fields carry without rounding differences.
    five = [0, 66, 132, 165, 255]
    six = [0, 81, 134, 255]
    src565 = os.path.join(folder, "src565.ppm")
    pattern([(five[i % 5], six[i % 4], five[(i * 2) % 5]) for i in range(12)]).save(src565)
    src555 = os.path.join(folder, "src555.ppm")
    pattern([(five[i % 5], five[(i + 2) % 5], five[(i * 3) % 5]) for i in range(12)]).save(src555)

    magick("im1.bmp", src2, ["-type", "Palette"], 1)
    magick("im4.bmp", src12, ["-type", "Palette"], 4)
    if magick("im8rle.bmp", src20, ["-type", "Palette", "-compress", "RLE"], 8) != 1:
        raise SystemExit("im8rle.bmp: ImageMagick did not write RLE8")
    magick("im8.bmp", src20, ["-type", "Palette", "-compress", "None"], 8)
    magick("im16_565.bmp", src565, ["-define", "bmp:subtype=RGB565"], 16, "BMP:")
    magick("im16_555.bmp", src555, ["-define", "bmp:subtype=RGB555"], 16, "BMP:")
    magick("im24.bmp", src20, ["-type", "TrueColor"], 24)
    magick("im32.bmp", src20, ["-alpha", "set", "-channel", "A", "-evaluate", "set", "80%",
                               "+channel", "-type", "TrueColorAlpha"], 32, "BMP:")

    # RLE4: no peer writes it, so it is coded here from the 12-colour picture and decoded
    # by Pillow. Each row: encoded runs of up to 8 equal pixels, then end of line.
    img = pattern(sixteen).quantize(colors=12, dither=Image.NONE)
    palette = img.getpalette()[:48]
    data = bytearray()
    for y in reversed(range(H)):
        row = [img.getpixel((x, y)) for x in range(W)]
        x = 0
        while x < W:
            n = 1
            while x + n < W and n < 8 and row[x + n] == row[x]:
                n += 1
            data += bytes([n, (row[x] << 4) | row[x]])
            x += n
        data += b"\x00\x00"
    data += b"\x00\x01"
    pal = b"".join(bytes([palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 0])
                   for i in range(16))
    off = 14 + 40 + len(pal)
    bmp = (b"BM" + struct.pack("<IHHI", off + len(data), 0, 0, off) +
           struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 2, len(data), 2835, 2835, 16, 0) +
           pal + bytes(data))
    path = os.path.join(folder, "rle4.bmp")
    with open(path, "wb") as f:
        f.write(bmp)
    with Image.open(path) as back:
        rgb = back.convert("RGB").tobytes()
    with open(path + ".rgb", "wb") as f:
        f.write(rgb)
    listing.append(("rle4.bmp", 4))

    with open(os.path.join(folder, "files.txt"), "w") as f:
        for name, bits in listing:
            f.write("%s %d\n" % (name, bits))


def decode(path):
    with Image.open(path) as img:
        dpi = img.info.get("dpi", (0, 0))
        xppm = round(dpi[0] / 0.0254)
        yppm = round(dpi[1] / 0.0254)
        print(img.size[0], img.size[1], xppm, yppm)
        print(img.convert("RGB").tobytes().hex())


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        decode(sys.argv[2])
