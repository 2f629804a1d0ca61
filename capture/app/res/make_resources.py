#!/usr/bin/python3
"""Draws Scrivel's icon, its strips of tab and button images (bitmap 203 with 16-pixel images,
bitmap 204 with the same images drawn on 32 pixels for screens of 144 dots per inch and more)
and its capture sound. Run by hand (needs Pillow) when one of them changes; the outputs are
checked in. `--preview FILE` also writes the images and the icon enlarged to look at."""
import math
import os
import sys
import wave

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
MAGENTA = (255, 0, 255)


# Colours of the images: hard edges only, no blending.
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
PAPER = (250, 250, 240)
GREY = (128, 128, 128)
LIGHT = (200, 200, 200)
DARK = (64, 64, 64)
BLUE = (30, 90, 200)
NAVY = (20, 40, 110)
SKY = (140, 200, 255)
YELLOW = (250, 200, 40)
GREEN = (40, 150, 60)
RED = (210, 40, 40)
TAN = (220, 180, 120)


class Grid:
    """Draws an image given on a 16-pixel grid at `scale` pixels per grid pixel. Areas and
    thick strokes grow with the scale; outlines stay one pixel wide and curves and slopes are
    drawn at the larger size, so the large images are as sharp as the small ones."""

    def __init__(self, image, scale):
        self.draw = ImageDraw.Draw(image)
        self.scale = scale

    def box(self, box):
        x0, y0, x1, y1 = box
        s = self.scale
        return [x0 * s, y0 * s, x1 * s + s - 1, y1 * s + s - 1]

    def at(self, point):
        # The middle of the grid pixel's square.
        return tuple(v * self.scale + (self.scale - 1) / 2 for v in point)

    def rectangle(self, box, fill=None, outline=None):
        self.draw.rectangle(self.box(box), fill=fill, outline=outline)

    def ellipse(self, box, fill=None, outline=None):
        self.draw.ellipse(self.box(box), fill=fill, outline=outline)

    def polygon(self, points, fill=None, outline=None):
        self.draw.polygon([self.at(p) for p in points], fill=fill, outline=outline)

    def point(self, points, fill):
        for x, y in points if isinstance(points, list) else [points]:
            self.rectangle([x, y, x, y], fill=fill)

    def line(self, points, fill, width=1):
        """Level and upright strokes are rows of grid pixels; slanted ones are drawn at the
        image's size, as wide as `width` grid pixels."""
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            if (x0 == x1 or y0 == y1) and width == 1:
                self.rectangle([min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1)], fill=fill)
            else:
                self.draw.line([self.at((x0, y0)), self.at((x1, y1))], fill=fill, width=width * self.scale)


def page(g, box, fold=3):
    """A sheet of paper with a folded top-right corner."""
    x0, y0, x1, y1 = box
    g.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], fill=PAPER, outline=BLACK)
    g.line([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], fill=BLACK)


def text_lines(g, x0, x1, rows):
    for y in rows:
        g.line([(x0, y), (x1, y)], fill=GREY)


def picture(g):
    """The current picture: sky, sun and hills in a frame (the Actions tab)."""
    g.rectangle([0, 1, 15, 14], fill=SKY, outline=BLACK)
    g.rectangle([11, 3, 13, 5], fill=YELLOW)
    g.point([(12, 2), (12, 6), (10, 4), (14, 4)], fill=YELLOW)
    g.polygon([(1, 13), (1, 11), (5, 7), (9, 11), (11, 9), (14, 12), (14, 13)], fill=GREEN)


def options(g):
    """A gear (the Options tab)."""
    for box in ([7, 1, 8, 14], [1, 7, 14, 8], [3, 3, 4, 4], [11, 3, 12, 4], [3, 11, 4, 12], [11, 11, 12, 12]):
        g.rectangle(box, fill=DARK)
    g.ellipse([3, 3, 12, 12], fill=GREY, outline=DARK)
    g.rectangle([6, 6, 9, 9], fill=WHITE, outline=DARK)


def image_editor(g):
    """A painter's palette with four colours."""
    g.ellipse([0, 2, 15, 14], fill=TAN, outline=BLACK)
    g.rectangle([10, 9, 12, 11], fill=WHITE, outline=BLACK)
    for x, y, colour in ((3, 5, RED), (7, 4, YELLOW), (3, 9, BLUE), (6, 10, GREEN)):
        g.rectangle([x, y, x + 1, y + 1], fill=colour)


def printer(g):
    """A printer with a sheet in and a printed sheet out."""
    g.rectangle([4, 1, 11, 6], fill=PAPER, outline=BLACK)
    g.rectangle([1, 6, 14, 12], fill=LIGHT, outline=BLACK)
    g.line([(2, 11), (13, 11)], fill=GREY)
    g.point((12, 8), fill=GREEN)
    g.rectangle([4, 10, 11, 15], fill=PAPER, outline=BLACK)
    text_lines(g, 6, 9, (12, 13))


def crop(g):
    """Crop marks around a picture (adjusting)."""
    g.rectangle([4, 4, 11, 11], fill=SKY)
    g.rectangle([4, 9, 11, 11], fill=GREEN)
    g.line([(3, 0), (3, 12), (15, 12)], fill=BLACK, width=1)
    g.line([(2, 0), (2, 13), (15, 13)], fill=BLACK, width=1)
    g.line([(0, 3), (12, 3), (12, 15)], fill=RED, width=1)
    g.line([(0, 2), (13, 2), (13, 15)], fill=RED, width=1)


def magnifier(g):
    """A magnifying glass (zoom)."""
    g.ellipse([1, 1, 10, 10], fill=SKY, outline=BLACK)
    g.ellipse([2, 2, 9, 9], outline=BLACK)
    g.point([(4, 4), (4, 5), (5, 4)], fill=WHITE)
    g.line([(9, 9), (14, 14)], fill=DARK, width=3)


def floppy(g, x0, y0, size=15):
    x1, y1 = x0 + size, y0 + size
    g.rectangle([x0, y0, x1, y1], fill=BLUE, outline=NAVY)
    g.rectangle([x0 + 3, y0, x1 - 3, y0 + size * 2 // 5], fill=LIGHT, outline=NAVY)
    g.rectangle([x1 - 6, y0 + 1, x1 - 5, y0 + size * 2 // 5 - 1], fill=NAVY)
    g.rectangle([x0 + 3, y1 - size * 2 // 5 + 1, x1 - 3, y1], fill=PAPER, outline=NAVY)


def save_as(g):
    """A diskette and a pencil: saving under a name of one's choice."""
    floppy(g, 0, 0)
    g.line([(15, 8), (8, 15)], fill=YELLOW, width=3)
    g.line([(15, 9), (9, 15)], fill=BLACK)
    g.point((8, 15), fill=BLACK)


def save_next(g):
    """A stack of diskettes: the next picture of a numbered series."""
    floppy(g, 0, 0, 10)
    floppy(g, 5, 5, 10)


def copy(g):
    """Two sheets, one over the other."""
    page(g, (0, 0, 9, 11))
    text_lines(g, 2, 5, (3, 5, 7))
    page(g, (6, 4, 15, 15))
    text_lines(g, 8, 12, (7, 9, 11, 13))


def camera(g):
    """A camera: taking a picture of the screen (the Capture tab)."""
    g.rectangle([4, 2, 8, 4], fill=DARK)
    g.rectangle([0, 4, 15, 13], fill=DARK, outline=BLACK)
    g.rectangle([12, 5, 13, 6], fill=YELLOW)
    g.ellipse([4, 5, 11, 12], fill=GREY, outline=BLACK)
    g.ellipse([6, 7, 9, 10], fill=BLUE)
    g.point((7, 8), fill=WHITE)


def send(g):
    """A sheet with an arrow leaving it: sending, the target asked for."""
    page(g, (0, 0, 10, 15))
    text_lines(g, 2, 6, (4, 6))
    g.polygon([(5, 8), (10, 8), (10, 5), (15, 10), (10, 15), (10, 12), (5, 12)], fill=GREEN, outline=BLACK)


def word(g):
    """A document with a blue W (Microsoft Word)."""
    page(g, (2, 0, 15, 15))
    g.rectangle([0, 3, 9, 12], fill=BLUE, outline=NAVY)
    g.line([(2, 5), (3, 10), (5, 7), (7, 10), (8, 5)], fill=WHITE)
    text_lines(g, 11, 13, (6, 8, 10, 12))


# The image of each index; the tabs and buttons refer to the indices, so they keep their place.
IMAGES = [picture, options, image_editor, printer, crop, magnifier, save_as, save_next, copy,
          camera, send, word]


def images(size, name):
    strip = Image.new("RGB", (size * len(IMAGES), size), MAGENTA)
    for i, draw in enumerate(IMAGES):
        cell = Image.new("RGB", (size, size), MAGENTA)
        draw(Grid(cell, size // 16))
        strip.paste(cell, (size * i, 0))
    strip.save(os.path.join(HERE, name))
    return strip


def icon():
    """The program's icon: a camera over a selection frame, drawn on 16 pixels and enlarged
    one and a half, two, three and four times pixel by pixel, so that every size stays crisp
    with hard edges (24 pixels is the small icon at 144 dots per inch, 64 the large icon at
    192)."""
    small = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(small)
    d.rectangle([0, 0, 15, 15], fill=(30, 90, 170, 255))
    for x, y, dx, dy in ((1, 1, 1, 1), (14, 1, -1, 1), (1, 14, 1, -1), (14, 14, -1, -1)):
        d.line([(x, y), (x + 3 * dx, y)], fill=WHITE)
        d.line([(x, y), (x, y + 3 * dy)], fill=WHITE)
    d.rectangle([6, 4, 8, 5], fill=DARK)
    d.rectangle([3, 5, 12, 11], fill=DARK, outline=BLACK)
    d.ellipse([5, 6, 10, 11], fill=LIGHT, outline=BLACK)
    d.rectangle([7, 8, 8, 9], fill=YELLOW)
    d.point((11, 6), fill=YELLOW)
    sizes = [small.resize((n, n), Image.NEAREST) for n in (16, 24, 32, 48, 64)]
    sizes[-1].save(os.path.join(HERE, "scrivel.ico"), format="ICO", sizes=[(n, n) for n in (16, 24, 32, 48, 64)],
                   append_images=sizes[:-1], bitmap_format="bmp")
    return small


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
    strip = images(16, "images.bmp")
    large = images(32, "images32.bmp")
    small = icon()
    sound()
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        # The small images four times and the large ones twice: the same size, to compare.
        preview = Image.new("RGB", (strip.width * 4, 3 * 72), (255, 255, 255))
        preview.paste(strip.resize((strip.width * 4, 64), Image.NEAREST), (0, 0))
        preview.paste(large.resize((large.width * 2, 64), Image.NEAREST), (0, 72))
        preview.paste(small.resize((64, 64), Image.NEAREST), (0, 144), small.resize((64, 64), Image.NEAREST))
        preview.save(sys.argv[2])
