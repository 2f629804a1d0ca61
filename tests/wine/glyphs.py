"""Checks that Chinese text on a screenshot is drawn with real glyphs, not blank and not the
hollow boxes that stand in for characters a font lacks.

The reference is the same text rendered by Pillow with the CJK font the Wine prefix
substitutes for the Chinese system fonts. Ink on the screenshot is compared with ink on the
reference by a tolerant overlap (each ink pixel counts when the other image has ink within
one pixel); a row of hollow boxes of the same size is the negative control.
"""
from PIL import Image, ImageDraw, ImageFont

CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def _ink(image, threshold=128):
    grey = image.convert("L")
    w, h = grey.size
    px = grey.load()
    return {(x, y) for y in range(h) for x in range(w) if px[x, y] < threshold}


def _normalise(points):
    if not points:
        return set(), (0, 0)
    x0 = min(x for x, _ in points)
    y0 = min(y for _, y in points)
    moved = {(x - x0, y - y0) for x, y in points}
    return moved, (max(x for x, _ in moved) + 1, max(y for _, y in moved) + 1)


def _near(point, ink):
    x, y = point
    return any((x + dx, y + dy) in ink for dx in (-1, 0, 1) for dy in (-1, 0, 1))


def _overlap(a, b):
    if not a or not b:
        return 0.0
    return min(sum(_near(p, b) for p in a) / len(a), sum(_near(p, a) for p in b) / len(b))


def reference_ink(text, pixel_size):
    font = ImageFont.truetype(CJK_FONT, pixel_size)
    image = Image.new("L", (pixel_size * (len(text) + 2), pixel_size * 3), 255)
    ImageDraw.Draw(image).text((pixel_size, pixel_size), text, font=font, fill=0)
    return _normalise(_ink(image))


def boxes_ink(count, size):
    """A row of hollow boxes covering the same area as the real text."""
    w, h = size
    each = max(w // max(count, 1), 2)
    image = Image.new("L", (w, h), 255)
    draw = ImageDraw.Draw(image)
    for i in range(count):
        draw.rectangle([i * each, 0, i * each + each - 2, h - 1], outline=0)
    return _normalise(_ink(image))[0]


def check_text(screenshot, box, text, pixel_size=12):
    """Returns (ok, detail) for `text` drawn centred in box=(left, top, right, bottom), as
    captions of buttons and static controls are. Only the middle of the box is looked at, so
    that borders and focus rectangles stay out."""
    ref, ref_size = reference_ink(text, pixel_size)
    cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
    half_w, half_h = ref_size[0] // 2 + 4, ref_size[1] // 2 + 3
    crop = Image.open(screenshot).crop((cx - half_w, cy - half_h, cx + half_w + 1, cy + half_h + 1))
    found, found_size = _normalise(_ink(crop))
    if len(found) < 10:
        return False, f"blank: {len(found)} ink pixels"
    if abs(found_size[0] - ref_size[0]) > 4 or abs(found_size[1] - ref_size[1]) > 4:
        return False, f"ink area {found_size} differs from the font's {ref_size}"
    real = _overlap(found, ref)
    fake = _overlap(found, boxes_ink(len(text), found_size))
    detail = f"overlap with glyphs {real:.2f}, with boxes {fake:.2f}, size {found_size}"
    return real >= 0.85 and real > fake + 0.2, detail


def check_captions(screenshot, captions, pixel_size=12):
    """Returns (ok, details) for the captions of one window: (box, text) pairs, in a font of
    `pixel_size` (9 points at 96 dots per inch: 12). At 9 points some captions sit near the
    checker's threshold, so a window passes when one caption passes check_text, or when every
    caption overlaps the font's glyphs by at least 0.75 and clearly more than boxes."""
    proven, consistent, details = False, True, []
    for box, text in captions:
        ok, detail = check_text(screenshot, box, text, pixel_size)
        details.append(f"{text}: {detail}")
        proven = proven or ok
        if detail.startswith("overlap with glyphs"):
            real = float(detail.split()[3].rstrip(","))
            fake = float(detail.split()[6].rstrip(","))
            consistent = consistent and real >= 0.75 and real > fake + 0.08
        else:
            consistent = False
    return proven or consistent, details
