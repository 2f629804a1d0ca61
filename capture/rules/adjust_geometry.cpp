/*
 * Geometry for showing a picture zoomed and scrolled in a view, hit-testing and dragging crop
 * lines over it, and fitting a preview into a box. Each function works only on its arguments. A
 * ViewPlace (scroll, offset and zoom) links the view and the picture: PictureX and PictureY map
 * view pixels to picture pixels, and ViewX and ViewY map them back. LinesOf turns a crop into view
 * lines, HitLines and CursorOfHit test the pointer against them, and DragCropLines moves them in
 * picture units.
 */
#include "capture/rules/adjust_geometry.h"

#include <algorithm>
#include <cstdlib>

// ZoomToFit returns an index into this table, not the zoom itself.
const double kZoomTable[kZoomSteps] = {0.25, 0.5, 1, 2, 4, 8, 16};

namespace {

// Cuts toward zero, as the view's arithmetic does everywhere.
int32_t Trunc(double value) {
  return static_cast<int32_t>(value);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return std::max(low, std::min(value, high));
}

// The nearer of two opposite lines within reach, the second on a tie; 0 when neither is.
int32_t NearerLine(int32_t at, int32_t first, int32_t firstBit, int32_t second, int32_t secondBit) {
  const int32_t toFirst = std::abs(at - first);
  const int32_t toSecond = std::abs(at - second);
  // On a tie the second line wins: at 5 with lines at 3 and 7, both 2 away, the second is picked
  // if it is within reach.
  if (toSecond <= kLineReach && toSecond <= toFirst) return secondBit;
  if (toFirst <= kLineReach) return firstBit;
  return 0;
}

// Moves the line before (left or top) or after (right or bottom) on one axis to `at`; a line
// pushed past its opposite swaps roles with it. Returns the bits dragged afterwards.
int32_t DragAxis(int32_t state, int32_t beforeBit, int32_t afterBit, int32_t beforeAt,
                 int32_t afterAt, int32_t* before, int32_t* after) {
  if (state & beforeBit) {
    // Example: left 10 and right 20, with the left line dragged to 25, give left 20 and right 25,
    // and from then on the right line is the one dragged.
    if (beforeAt > *after) {
      *before = *after;
      *after = beforeAt;
      return (state & ~beforeBit) | afterBit;
    }
    *before = beforeAt;
  } else if (state & afterBit) {
    if (afterAt < *before) {
      *after = *before;
      *before = afterAt;
      return (state & ~afterBit) | beforeBit;
    }
    *after = afterAt;
  }
  return state;
}

}  // namespace

int32_t ZoomToFit(int32_t cropWidth, int32_t cropHeight, int32_t viewWidth, int32_t viewHeight) {
  int32_t fit = 0;
  for (int32_t i = 0; i < kZoomSteps; ++i) {
    // Keeps the largest step at which the crop still fits. A 300x200 crop in an 800x600 view fits
    // at 2 (600x400) but not at 4, so the result is 3. It is 0 even when nothing fits.
    if (cropWidth * kZoomTable[i] > viewWidth || cropHeight * kZoomTable[i] > viewHeight) break;
    fit = i;
  }
  return fit;
}

int32_t VisibleSpan(int32_t view, double zoom) {
  // Includes one more picture pixel for a partly shown one: a 100-pixel view at zoom 2 spans 51.
  return Trunc(view / zoom + 1);
}

int32_t ScrollLimit(int32_t size, int32_t view, double zoom) {
  // A 500-pixel picture in a 100-pixel view at zoom 2 gives 500 - 50 + 1 = 451. It is never
  // negative.
  return std::max(0, Trunc(size - view / zoom + 1));
}

int32_t ClampScroll(int32_t position, int32_t size, int32_t view, double zoom) {
  return Clamp(position, 0, ScrollLimit(size, view, zoom));
}

int32_t CentredScroll(int32_t start, int32_t end, int32_t size, int32_t view, double zoom) {
  // Puts the midpoint of start..end in the middle of the visible span.
  return ClampScroll((end - start) / 2 + start - Trunc(view / zoom * 0.5), size, view, zoom);
}

PaintSpan PaintAxis(int32_t size, int32_t scroll, int32_t view, double zoom) {
  PaintSpan span;
  span.source = std::max(0, std::min(VisibleSpan(view, zoom), size - scroll));
  span.dest = Trunc(zoom * span.source);
  // When the zoomed picture fills the view the margin is 2; otherwise the picture is centred. A
  // 100-pixel picture at zoom 1 in a 300-pixel view gets 100.
  span.offset = zoom * size >= view ? 2 : Trunc((view - span.dest) * 0.5);
  return span;
}

int32_t PictureX(const ViewPlace& place, int32_t viewX) {
  // The + 0.5 rounds a non-negative quotient to the nearest picture pixel.
  return place.scrollX + Trunc((viewX - place.offsetX) / place.zoom + 0.5);
}

int32_t PictureY(const ViewPlace& place, int32_t viewY) {
  return place.scrollY + Trunc((viewY - place.offsetY) / place.zoom + 0.5);
}

int32_t ViewX(const ViewPlace& place, int32_t pictureX) {
  return Trunc((pictureX - place.scrollX) * place.zoom + place.offsetX);
}

int32_t ViewY(const ViewPlace& place, int32_t pictureY) {
  return Trunc((pictureY - place.scrollY) * place.zoom + place.offsetY);
}

CropLines LinesOf(const ViewPlace& place, const CropRect& crop) {
  CropLines lines;
  // Left and top lines sit one view pixel before the crop's first pixel; right and bottom lines
  // sit at the edge after its last.
  lines.left = Trunc(place.offsetX - place.zoom * (place.scrollX - crop.left) - 1);
  lines.right = Trunc(place.offsetX - place.zoom * (place.scrollX - crop.right));
  lines.top = Trunc(place.offsetY - place.zoom * (place.scrollY - crop.top) - 1);
  lines.bottom = Trunc(place.offsetY - place.zoom * (place.scrollY - crop.bottom));
  return lines;
}

int32_t HitLines(const CropLines& lines, int32_t viewX, int32_t viewY) {
  return NearerLine(viewX, lines.left, kLineLeft, lines.right, kLineRight) |
         NearerLine(viewY, lines.top, kLineTop, lines.bottom, kLineBottom);
}

LineCursor CursorOfHit(int32_t hit) {
  switch (hit) {
    case kLineLeft:
    case kLineRight:
      return LineCursor::kSizeWE;
    case kLineTop:
    case kLineBottom:
      return LineCursor::kSizeNS;
    case kLineLeft | kLineTop:
    case kLineRight | kLineBottom:
      return LineCursor::kSizeNWSE;
    case kLineTop | kLineRight:
    case kLineLeft | kLineBottom:
      return LineCursor::kSizeNESW;
    default:
      return LineCursor::kCross;
  }
}

int32_t DragCropLines(const ViewPlace& place, int32_t width, int32_t height, int32_t dragState,
                      int32_t viewX, int32_t viewY, CropRect* crop) {
  // The + 1 undoes the - 1 that LinesOf puts on the left and top lines, so a line dragged in place
  // keeps its crop value.
  const int32_t left = Clamp(PictureX(place, viewX + 1), 0, width);
  const int32_t right = Clamp(PictureX(place, viewX), 0, width);
  const int32_t top = Clamp(PictureY(place, viewY + 1), 0, height);
  const int32_t bottom = Clamp(PictureY(place, viewY), 0, height);
  int32_t state =
      DragAxis(dragState, kLineLeft, kLineRight, left, right, &crop->left, &crop->right);
  return DragAxis(state, kLineTop, kLineBottom, top, bottom, &crop->top, &crop->bottom);
}

void ClampToPicture(int32_t width, int32_t height, int32_t* x, int32_t* y) {
  *x = Clamp(*x, 0, width);
  *y = Clamp(*y, 0, height);
}

bool RectFromPoints(int32_t anchorX, int32_t anchorY, int32_t x, int32_t y, CropRect* rect) {
  // A zero width or height leaves `rect` unchanged.
  if (x == anchorX || y == anchorY) return false;
  *rect = {std::min(anchorX, x), std::min(anchorY, y), std::max(anchorX, x), std::max(anchorY, y)};
  return true;
}

int32_t OvershootScroll(int32_t overshoot, double zoom) {
  if (overshoot == 0) return 0;
  const int32_t pixels = Trunc(overshoot / zoom);
  // Any nonzero overshoot scrolls by at least one pixel: overshoot 3 at zoom 4 gives 0, so it
  // becomes 1.
  if (pixels == 0) return overshoot < 0 ? -1 : 1;
  return pixels;
}

PreviewPlace FitPreview(int32_t pictureWidth, int32_t pictureHeight, int32_t boxWidth,
                        int32_t boxHeight) {
  PreviewPlace place;
  const int64_t w = std::max(pictureWidth, 1);
  const int64_t h = std::max(pictureHeight, 1);
  // Compares aspect ratios by multiplying across in 64 bits. A 100x200 picture in a 50x50 box
  // fills the height: the size is 25x50 at x 12.
  if (h * boxWidth > w * boxHeight) {  // relatively taller than the box: fill its height
    place.height = boxHeight;
    place.width = static_cast<int32_t>(w * boxHeight / h);
  } else {
    place.width = boxWidth;
    place.height = static_cast<int32_t>(h * boxWidth / w);
  }
  // A very thin picture still gets at least one pixel on each side.
  place.width = std::max(place.width, 1);
  place.height = std::max(place.height, 1);
  place.x = (boxWidth - place.width) / 2;
  place.y = (boxHeight - place.height) / 2;
  return place;
}
