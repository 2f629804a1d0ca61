#!/usr/bin/python3
"""Draws Scrivel's icon, its strip of 16-pixel tab and button images and its capture sound.
Run by hand (needs Pillow) when one of them changes; the outputs are checked in."""
import math
import os
import struct
import wave

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
MAGENTA = (255, 0, 255)


def icon():
    # A camera-blue square with a white viewfinder corner mark.
    sizes = []
    for size in (16, 32, 48):
        img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        s = size / 16
        d.rounded_rectangle([0, 0, size - 1, size - 1], radius=int(3 * s), fill=(30, 90, 170, 255))
        w = max(1, int(s * 1.5))
        for x0, y0, dx, dy in ((3, 3, 1, 1), (12, 3, -1, 1), (3, 12, 1, -1), (12, 12, -1, -1)):
            d.line([(x0 * s, y0 * s), ((x0 + 3 * dx) * s, y0 * s)], fill="white", width=w)
            d.line([(x0 * s, y0 * s), (x0 * s, (y0 + 3 * dy) * s)], fill="white", width=w)
        d.ellipse([6 * s, 6 * s, 10 * s - 1, 10 * s - 1], fill=(250, 200, 40, 255))
        sizes.append(img)
    sizes[-1].save(os.path.join(HERE, "scrivel.ico"), sizes=[(16, 16), (32, 32), (48, 48)],
                  bitmap_format="bmp")


def images():
    # Twelve 16 x 16 images on magenta: the indices the tabs and action buttons use.
    colours = [(40, 120, 200), (90, 90, 90), (200, 120, 40), (60, 60, 160), (0, 140, 0),
               (140, 0, 140), (0, 100, 180), (0, 150, 90), (180, 60, 60), (30, 90, 170),
               (120, 80, 0), (20, 60, 150)]
    strip = Image.new("RGB", (16 * len(colours), 16), MAGENTA)
    d = ImageDraw.Draw(strip)
    for i, c in enumerate(colours):
        x = 16 * i
        d.rectangle([x + 2, 3, x + 13, 12], fill=c, outline=(0, 0, 0))
        d.rectangle([x + 5, 6, x + 10, 9], fill=(255, 255, 255))
    strip.save(os.path.join(HERE, "images.bmp"))


def sound():
    # A short, soft shutter click: two damped clicks, 8-bit mono, 22050 Hz, 0.63 s.
    rate = 22050
    samples = bytearray()
    for n in range(int(rate * 0.63)):
        t = n / rate
        v = 0.0
        for start, freq, amp in ((0.0, 2200.0, 0.55), (0.09, 1500.0, 0.4)):
            if t >= start:
                u = t - start
                v += amp * math.exp(-u * 60) * math.sin(2 * math.pi * freq * u)
        samples.append(max(0, min(255, int(128 + 127 * v))))
    with wave.open(os.path.join(HERE, "capture.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(rate)
        out.writeframes(bytes(samples))


if __name__ == "__main__":
    icon()
    images()
    sound()
