#pragma once
// The arithmetic of the Adjust dialog's view and of the Actions page's preview: the zoom
// steps and the zoom that fits a crop, scroll limits, where the picture and the four crop
// lines lie in the view, which lines the mouse is over, dragging lines (a line dragged past
// its opposite takes over that line's role) and the rectangle drawn with the mouse.
// Picture coordinates have y from the top; crop right and bottom are exclusive. The view is
// the display window's client area; its "view size" is that client size minus 4.
#include <cstdint>

constexpr int32_t kZoomSteps = 7;
// Zoom factors by the zoom slider's position.
extern const double kZoomTable[kZoomSteps];

struct CropRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Bits of the crop lines, as hit by the mouse and as dragged.
enum : int32_t { kLineLeft = 1, kLineTop = 2, kLineRight = 4, kLineBottom = 8 };
// Mouse states other than dragging lines.
enum : int32_t { kDragNone = 0, kDragPan = -1, kDragNewRect = -2 };
// Distance in view pixels within which the mouse is over a crop line.
constexpr int32_t kLineReach = 3;

// The largest zoom step at which the crop fits the view, scanning up from the smallest and
// stopping at the first that does not fit; 0 when not even that fits.
int32_t ZoomToFit(int32_t cropWidth, int32_t cropHeight, int32_t viewWidth, int32_t viewHeight);
// Picture pixels one view's width shows, plus one: the scroll page and the painted source.
int32_t VisibleSpan(int32_t view, double zoom);
// Scroll positions run from 0 to trunc(size - view / zoom + 1); a picture smaller than the
// view has only 0.
int32_t ScrollLimit(int32_t size, int32_t view, double zoom);
int32_t ClampScroll(int32_t position, int32_t size, int32_t view, double zoom);
// The scroll position that centres the crop from `start` to `end` (exclusive), clamped.
int32_t CentredScroll(int32_t start, int32_t end, int32_t size, int32_t view, double zoom);

// One axis of the painted picture: `source` picture pixels from the scroll position, drawn
// `dest` view pixels long from `offset` (2, or centred when the zoomed picture is smaller
// than the view).
struct PaintSpan {
  int32_t source;
  int32_t dest;
  int32_t offset;
};
PaintSpan PaintAxis(int32_t size, int32_t scroll, int32_t view, double zoom);

// Where the picture lies in the view.
struct ViewPlace {
  double zoom;
  int32_t scrollX;
  int32_t scrollY;
  int32_t offsetX;
  int32_t offsetY;
};
// The picture point under a view point: scroll + round((v - offset) / zoom), rounding by
// adding 0.5 and cutting toward zero.
int32_t PictureX(const ViewPlace& place, int32_t viewX);
int32_t PictureY(const ViewPlace& place, int32_t viewY);
// The view point of a picture point: trunc((p - scroll) * zoom + offset).
int32_t ViewX(const ViewPlace& place, int32_t pictureX);
int32_t ViewY(const ViewPlace& place, int32_t pictureY);

// The view positions of the four crop lines, just outside the kept pixels.
struct CropLines {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
CropLines LinesOf(const ViewPlace& place, const CropRect& crop);
// The lines within kLineReach of the view point, as bits. Of two opposite lines both within
// reach (a crop one or two pixels wide on the screen) only the nearer counts, the right or
// bottom one on a tie, so that a drag always moves one of them.
int32_t HitLines(const CropLines& lines, int32_t viewX, int32_t viewY);

// Cursor shapes by hit bits.
enum class LineCursor { kCross, kSizeWE, kSizeNS, kSizeNWSE, kSizeNESW };
LineCursor CursorOfHit(int32_t hit);

// Moves the lines of `dragState` (bits) to the mouse at the view point: left and top take
// the point one pixel further right or down, every line is kept within the picture. A line
// dragged past its opposite puts that line where it stood and takes the new place itself,
// and the drag goes on with the opposite's bit. Returns the new drag state.
int32_t DragCropLines(const ViewPlace& place, int32_t width, int32_t height, int32_t dragState,
                      int32_t viewX, int32_t viewY, CropRect* crop);

// A picture point kept within 0..width and 0..height.
void ClampToPicture(int32_t width, int32_t height, int32_t* x, int32_t* y);
// The crop drawn from `anchor` to `point` (picture points): false when they share a row or
// a column, so the release is ignored.
bool RectFromPoints(int32_t anchorX, int32_t anchorY, int32_t x, int32_t y, CropRect* rect);

// Picture pixels the view scrolls by when the mouse is `overshoot` view pixels beyond its
// edge (negative: before it) while dragging: at least one pixel each way.
int32_t OvershootScroll(int32_t overshoot, double zoom);

// The preview: the picture scaled to fill the box's width or height, keeping its
// proportions (small pictures are enlarged), centred. Sizes of at least 1.
struct PreviewPlace {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};
PreviewPlace FitPreview(int32_t pictureWidth, int32_t pictureHeight, int32_t boxWidth,
                        int32_t boxHeight);
