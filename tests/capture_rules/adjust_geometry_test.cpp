// The Adjust dialog's view arithmetic: zoom to fit, scroll limits, painting spans, the
// mapping between view and picture, the crop lines under the mouse, dragging them (with the
// role swap), the rectangle drawn with the mouse, and the preview's fit.
#include <gtest/gtest.h>

#include "capture/rules/adjust_geometry.h"

namespace {

bool operator==(const CropRect& a, const CropRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(AdjustGeometry, ZoomToFit) {
  struct {
    int32_t cropWidth, cropHeight, viewWidth, viewHeight, step;
  } const cases[] = {
      {100, 100, 300, 200, 3},                         // zoom 2: 200 x 200 fits, 400 x 400 does not
      {2000, 1500, 300, 200, 0},                       // not even a quarter fits: the smallest step
      {300, 200, 300, 200, 2},                         // exactly the view at zoom 1
      {301, 200, 300, 200, 1},   {1, 1, 300, 200, 6},  // the largest step
      {10, 200, 300, 200, 2},                          // the height decides
      {0, 0, 300, 200, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZoomToFit(c.cropWidth, c.cropHeight, c.viewWidth, c.viewHeight), c.step)
        << c.cropWidth << " x " << c.cropHeight;
  }
}

TEST(AdjustGeometry, ScrollLimitsAndCentring) {
  struct {
    int32_t size, view;
    double zoom;
    int32_t limit, page;
  } const cases[] = {
      {1920, 1000, 1, 921, 1001}, {1920, 1000, 2, 1421, 501}, {1920, 1000, 0.25, 0, 4001},
      {100, 300, 2, 0, 151},      {1000, 300, 16, 982, 19},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScrollLimit(c.size, c.view, c.zoom), c.limit) << c.size << " " << c.zoom;
    EXPECT_EQ(VisibleSpan(c.view, c.zoom), c.page);
    EXPECT_EQ(ClampScroll(-5, c.size, c.view, c.zoom), 0);
    EXPECT_EQ(ClampScroll(1 << 20, c.size, c.view, c.zoom), c.limit);
  }
  // The crop's centre goes to the view's centre: (right - left) / 2 + left - view / zoom / 2.
  EXPECT_EQ(CentredScroll(1000, 1400, 1920, 300, 1), 1050);
  EXPECT_EQ(CentredScroll(1000, 1401, 1920, 300, 2), 1125);
  EXPECT_EQ(CentredScroll(0, 100, 1920, 300, 1), 0);         // clamped at the start
  EXPECT_EQ(CentredScroll(1900, 1920, 1920, 300, 1), 1621);  // and at the end
}

TEST(AdjustGeometry, PaintAxis) {
  struct {
    int32_t size, scroll, view;
    double zoom;
    PaintSpan span;
  } const cases[] = {
      {1920, 0, 1000, 1, {1001, 1001, 2}},   // larger than the view: from 2
      {1920, 1500, 1000, 1, {420, 420, 2}},  // cut at the picture's end
      {100, 0, 300, 2, {100, 200, 50}},      // smaller: centred
      {2000, 0, 300, 0.25, {1201, 300, 2}}, {301, 0, 300, 0.5, {301, 150, 75}},
      {5, 0, 300, 16, {5, 80, 110}},
  };
  for (const auto& c : cases) {
    PaintSpan got = PaintAxis(c.size, c.scroll, c.view, c.zoom);
    EXPECT_EQ(got.source, c.span.source) << c.size << " " << c.zoom;
    EXPECT_EQ(got.dest, c.span.dest) << c.size << " " << c.zoom;
    EXPECT_EQ(got.offset, c.span.offset) << c.size << " " << c.zoom;
  }
}

TEST(AdjustGeometry, ViewAndPicturePoints) {
  const ViewPlace place = {2, 10, 20, 2, 50};
  // round((v - offset) / zoom) adds 0.5 and cuts toward zero.
  EXPECT_EQ(PictureX(place, 2), 10);
  EXPECT_EQ(PictureX(place, 3), 11);  // 0.5 + 0.5 rounds up
  EXPECT_EQ(PictureX(place, 4), 11);
  EXPECT_EQ(PictureX(place, 1), 10);  // -0.5 + 0.5 = 0
  EXPECT_EQ(PictureX(place, 0), 10);  // -1 + 0.5 cuts to 0
  EXPECT_EQ(PictureX(place, -1), 9);  // -1.5 + 0.5 = -1
  EXPECT_EQ(PictureY(place, 50), 20);
  EXPECT_EQ(PictureY(place, 90), 40);
  EXPECT_EQ(ViewX(place, 10), 2);
  EXPECT_EQ(ViewX(place, 15), 12);
  EXPECT_EQ(ViewY(place, 40), 90);
}

TEST(AdjustGeometry, CropLinesLieOutsideTheKeptPixels) {
  const ViewPlace place = {2, 10, 20, 2, 50};
  const CropLines lines = LinesOf(place, {15, 30, 25, 40});
  EXPECT_EQ(lines.left, 11);   // the kept pixel 15 starts at view 12
  EXPECT_EQ(lines.right, 32);  // pixel 24 ends at view 31
  EXPECT_EQ(lines.top, 69);
  EXPECT_EQ(lines.bottom, 90);
}

TEST(AdjustGeometry, HitLinesAndCursors) {
  const CropLines lines = {100, 50, 200, 150};
  struct {
    int32_t x, y, hit;
    LineCursor cursor;
  } const cases[] = {
      {150, 100, 0, LineCursor::kCross},
      {103, 100, kLineLeft, LineCursor::kSizeWE},
      {104, 100, 0, LineCursor::kCross},
      {97, 100, kLineLeft, LineCursor::kSizeWE},
      {198, 100, kLineRight, LineCursor::kSizeWE},
      {150, 47, kLineTop, LineCursor::kSizeNS},
      {150, 153, kLineBottom, LineCursor::kSizeNS},
      {101, 51, kLineLeft | kLineTop, LineCursor::kSizeNWSE},
      {199, 149, kLineRight | kLineBottom, LineCursor::kSizeNWSE},
      {201, 49, kLineRight | kLineTop, LineCursor::kSizeNESW},
      {99, 152, kLineLeft | kLineBottom, LineCursor::kSizeNESW},
  };
  for (const auto& c : cases) {
    const int32_t hit = HitLines(lines, c.x, c.y);
    EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
    EXPECT_EQ(CursorOfHit(hit), c.cursor) << c.x << "," << c.y;
  }
  // Opposite lines both within reach: the nearer, the right one on a tie.
  const CropLines narrow = {100, 50, 104, 150};
  EXPECT_EQ(HitLines(narrow, 101, 100), kLineLeft);
  EXPECT_EQ(HitLines(narrow, 102, 100), kLineRight);
  EXPECT_EQ(HitLines(narrow, 103, 100), kLineRight);
}

TEST(AdjustGeometry, DraggingLines) {
  const ViewPlace place = {1, 0, 0, 2, 2};
  struct {
    const char* what;
    CropRect crop;
    int32_t state, x, y;
    CropRect after;
    int32_t stateAfter;
  } const cases[] = {
      {"left inwards", {0, 0, 100, 80}, kLineLeft, 11, 40, {10, 0, 100, 80}, kLineLeft},
      {"right inwards", {0, 0, 100, 80}, kLineRight, 52, 40, {0, 0, 50, 80}, kLineRight},
      {"top inwards", {0, 0, 100, 80}, kLineTop, 0, 21, {0, 20, 100, 80}, kLineTop},
      {"corner",
       {0, 0, 100, 80},
       kLineRight | kLineBottom,
       32,
       22,
       {0, 0, 30, 20},
       kLineRight | kLineBottom},
      {"left past right", {10, 0, 50, 80}, kLineLeft, 71, 40, {50, 0, 70, 80}, kLineRight},
      {"right past left", {10, 0, 50, 80}, kLineRight, 7, 40, {5, 0, 10, 80}, kLineLeft},
      {"top past bottom", {0, 10, 100, 30}, kLineTop, 0, 41, {0, 30, 100, 40}, kLineBottom},
      {"bottom past top", {0, 10, 100, 30}, kLineBottom, 0, 2, {0, 0, 100, 10}, kLineTop},
      {"left onto right", {10, 0, 50, 80}, kLineLeft, 51, 40, {50, 0, 50, 80}, kLineLeft},
      {"clamped", {10, 0, 50, 80}, kLineRight, 500, -300, {10, 0, 100, 80}, kLineRight},
      {"clamped low",
       {10, 10, 50, 80},
       kLineLeft | kLineTop,
       -40,
       -40,
       {0, 0, 50, 80},
       kLineLeft | kLineTop},
  };
  for (const auto& c : cases) {
    CropRect crop = c.crop;
    EXPECT_EQ(DragCropLines(place, 100, 80, c.state, c.x, c.y, &crop), c.stateAfter) << c.what;
    EXPECT_TRUE(crop == c.after) << c.what << ": " << crop.left << "," << crop.top << ","
                                 << crop.right << "," << crop.bottom;
    EXPECT_LE(crop.left, crop.right) << c.what;
    EXPECT_LE(crop.top, crop.bottom) << c.what;
  }
}

TEST(AdjustGeometry, DragOnAfterTheSwap) {
  // The left line dragged past the right one goes on as the right line: moving back
  // leftwards moves the right line, and past the left one swaps again.
  const ViewPlace place = {1, 0, 0, 2, 2};
  CropRect crop = {10, 0, 50, 80};
  int32_t state = kLineLeft;
  const int32_t path[] = {30, 60, 80, 55, 40, 5};
  for (int32_t x : path) state = DragCropLines(place, 100, 80, state, x, 40, &crop);
  EXPECT_EQ(state, kLineLeft);
  EXPECT_TRUE((crop == CropRect{4, 0, 50, 80})) << crop.left << "," << crop.right;
}

TEST(AdjustGeometry, RectangleFromPoints) {
  CropRect r = {};
  EXPECT_FALSE(RectFromPoints(10, 20, 10, 50, &r));  // same column: ignored
  EXPECT_FALSE(RectFromPoints(10, 20, 40, 20, &r));  // same row: ignored
  ASSERT_TRUE(RectFromPoints(40, 50, 10, 20, &r));
  EXPECT_TRUE((r == CropRect{10, 20, 40, 50}));
  ASSERT_TRUE(RectFromPoints(10, 50, 40, 20, &r));
  EXPECT_TRUE((r == CropRect{10, 20, 40, 50}));
  int32_t x = -5, y = 900;
  ClampToPicture(100, 80, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 80);
}

TEST(AdjustGeometry, OvershootScroll) {
  EXPECT_EQ(OvershootScroll(0, 1), 0);
  EXPECT_EQ(OvershootScroll(10, 1), 10);
  EXPECT_EQ(OvershootScroll(-10, 0.25), -40);
  EXPECT_EQ(OvershootScroll(3, 16), 1);
  EXPECT_EQ(OvershootScroll(-3, 16), -1);
}

TEST(AdjustGeometry, PreviewFit) {
  struct {
    int32_t w, h, boxW, boxH;
    PreviewPlace place;
  } const cases[] = {
      {1024, 768, 171, 129, {0, 0, 171, 128}},  // wide: fills the width
      {100, 400, 171, 129, {69, 0, 32, 129}},   // tall: fills the height, centred
      {10, 10, 171, 129, {21, 0, 129, 129}},    // small pictures are enlarged
      {5000, 1, 171, 129, {0, 64, 171, 1}},     // never thinner than a pixel
      {171, 129, 171, 129, {0, 0, 171, 129}},
  };
  for (const auto& c : cases) {
    PreviewPlace got = FitPreview(c.w, c.h, c.boxW, c.boxH);
    EXPECT_EQ(got.x, c.place.x) << c.w << " x " << c.h;
    EXPECT_EQ(got.y, c.place.y) << c.w << " x " << c.h;
    EXPECT_EQ(got.width, c.place.width) << c.w << " x " << c.h;
    EXPECT_EQ(got.height, c.place.height) << c.w << " x " << c.h;
  }
}

}  // namespace
