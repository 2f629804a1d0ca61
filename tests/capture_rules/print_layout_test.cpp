// The printed picture's place and size on the page.
#include <gtest/gtest.h>

#include <cstdint>

#include "capture/rules/print_layout.h"

namespace {

// A4 at 600 dpi without unprintable borders, and the same page with borders of 1/6 inch left
// and right, 1/4 inch top and bottom.
constexpr PrintDevice kA4At600 = {600, 600, 0, 0, 4960, 7016};
constexpr PrintDevice kA4WithBorders = {600, 600, 100, 150, 4960, 7016};

// The worked example's picture: 800 x 600 from a 1024 x 768 screen, monitor row 4 (32 x 24 cm).
PrintRequest Example(int32_t size = kPrintScreenSize, bool noClip = false) {
  return {800, 600, 1024, 768, 32.0, 24.0, size, 100, noClip, 0};
}

PrintMargins NoMargins() {
  return {0, 0, 0, 0};
}

TEST(PrintLayout, ScreenSizeOfTheWorkedExample) {
  struct {
    PrintDevice device;
    double width, height;
  } const cases[] = {
      {kA4At600, 800.0 / 1024 * 32 * 600 / 2.54, 600.0 / 768 * 24 * 600 / 2.54},
      {{300, 300, 0, 0, 2480, 3508}, 800.0 / 1024 * 32 * 300 / 2.54, 600.0 / 768 * 24 * 300 / 2.54},
      // Each axis follows its own resolution.
      {{600, 300, 0, 0, 4960, 3508}, 800.0 / 1024 * 32 * 600 / 2.54, 600.0 / 768 * 24 * 300 / 2.54},
  };
  for (const auto& c : cases) {
    PrintMargins margins = NoMargins();
    PrintLayout layout = ComputePrintLayout(c.device, Example(), &margins);
    EXPECT_NEAR(layout.exactWidth, c.width, 1e-9);
    EXPECT_NEAR(layout.exactHeight, c.height, 1e-9);
    EXPECT_EQ(layout.width, static_cast<int32_t>(c.width));
    EXPECT_EQ(layout.height, static_cast<int32_t>(c.height));
    EXPECT_EQ(layout.x, 0);
    EXPECT_EQ(layout.y, 0);
  }
  PrintMargins margins = NoMargins();
  PrintLayout layout = ComputePrintLayout(kA4At600, Example(), &margins);
  EXPECT_EQ(layout.width, 5905);   // 5905.5
  EXPECT_EQ(layout.height, 4429);  // 4429.1
}

TEST(PrintLayout, FitPage) {
  struct {
    int32_t pictureWidth, pictureHeight;
    double width, height;
  } const cases[] = {
      // Wide: the width fills the area, the height follows.
      {800, 200, 4960, 4960.0 * (200.0 / 768 * 24) / (800.0 / 1024 * 32)},
      // Tall: the height is limited and the width shrinks.
      {100, 700, 7016.0 * (100.0 / 1024 * 32) / (700.0 / 768 * 24), 7016},
  };
  for (const auto& c : cases) {
    PrintRequest request = Example(kPrintFitPage);
    request.pictureWidth = c.pictureWidth;
    request.pictureHeight = c.pictureHeight;
    PrintMargins margins = NoMargins();
    PrintLayout layout = ComputePrintLayout(kA4At600, request, &margins);
    EXPECT_NEAR(layout.exactWidth, c.width, 1e-6) << c.pictureWidth;
    EXPECT_NEAR(layout.exactHeight, c.height, 1e-6) << c.pictureWidth;
  }
}

TEST(PrintLayout, ZoomWithAndWithoutNoClip) {
  const double w = 800.0 / 1024 * 32 * 600 / 2.54 * 10;
  const double h = 600.0 / 768 * 24 * 600 / 2.54 * 10;
  struct {
    int32_t zoom;
    bool noClip;
    double width, height;
  } const cases[] = {
      {1000, false, w, h},               // cut at the margins by the clip region
      {1000, true, 4960, h * 4960 / w},  // shrunk back into the area
      {50, true, w / 20, h / 20},        // small enough: untouched
      {0, false, w / 1000, h / 1000},    // below the range: 1 %
      {5000, false, w, h},               // above it: 1000 %
  };
  for (const auto& c : cases) {
    PrintRequest request = Example(kPrintZoom, c.noClip);
    request.zoom = c.zoom;
    PrintMargins margins = NoMargins();
    PrintLayout layout = ComputePrintLayout(kA4At600, request, &margins);
    EXPECT_NEAR(layout.exactWidth, c.width, 1e-6) << c.zoom << " " << c.noClip;
    EXPECT_NEAR(layout.exactHeight, c.height, 1e-6) << c.zoom << " " << c.noClip;
    EXPECT_EQ(layout.clipLeft, 0);
    EXPECT_EQ(layout.clipRight, 4960);
    EXPECT_EQ(layout.clipBottom, 7016);
  }
}

TEST(PrintLayout, PositionsAgainstTheMargins) {
  // Margins of 1 inch left, 2 inches right, 0.5 inch top, 1.5 inches bottom on a device with
  // borders: the area begins at the margin less the printable origin.
  const PrintMargins given = {1.27, 2.54, 3.81, 5.08};
  const double left = 600, right = 1200, top = 300, bottom = 900;
  const double availW = 4960 - left - right, availH = 7016 - top - bottom;
  const double w = 800.0 / 1024 * 32 * 600 / 2.54, h = 600.0 / 768 * 24 * 600 / 2.54;
  const double x0 = left - 100, y0 = top - 150;
  struct {
    int32_t position;
    double x, y;
  } const cases[] = {
      {0, x0, y0},
      {1, x0 + (availW - w) / 2, y0},
      {2, x0 + availW - w, y0},
      {4, x0 + (availW - w) / 2, y0 + (availH - h) / 2},
      {6, x0, y0 + availH - h},
      {8, x0 + availW - w, y0 + availH - h},
      {9, x0, y0},  // out of range: top left
      {-1, x0, y0},
  };
  for (const auto& c : cases) {
    PrintRequest request = Example();
    request.position = c.position;
    PrintMargins margins = given;
    PrintLayout layout = ComputePrintLayout(kA4WithBorders, request, &margins);
    EXPECT_NEAR(layout.exactX, c.x, 1e-6) << c.position;
    EXPECT_NEAR(layout.exactY, c.y, 1e-6) << c.position;
    EXPECT_EQ(layout.clipLeft, static_cast<int32_t>(x0));
    EXPECT_EQ(layout.clipTop, static_cast<int32_t>(y0));
    EXPECT_EQ(layout.clipRight, static_cast<int32_t>(x0 + availW));
    EXPECT_EQ(layout.clipBottom, static_cast<int32_t>(y0 + availH));
    // Margins above the borders are kept as they were.
    EXPECT_DOUBLE_EQ(margins.left, given.left);
    EXPECT_DOUBLE_EQ(margins.bottom, given.bottom);
  }
  // Position 8: right and bottom edges on the right and bottom margins.
  PrintRequest request = Example();
  request.position = 8;
  PrintMargins margins = given;
  PrintLayout layout = ComputePrintLayout(kA4WithBorders, request, &margins);
  EXPECT_NEAR(layout.exactX + layout.exactWidth + 100, 4960 - right, 1e-6);
  EXPECT_NEAR(layout.exactY + layout.exactHeight + 150, 7016 - bottom, 1e-6);
}

TEST(PrintLayout, MarginsRaisedToTheBorders) {
  struct {
    PrintMargins given;
    PrintMargins kept;
  } const cases[] = {
      {{0, 0, 0, 0}, {150 * 2.54 / 600, 100 * 2.54 / 600, 150 * 2.54 / 600, 100 * 2.54 / 600}},
      {{-1, 1, 0.1, 5}, {150 * 2.54 / 600, 1, 150 * 2.54 / 600, 5}},
  };
  for (const auto& c : cases) {
    PrintMargins margins = c.given;
    PrintLayout layout = ComputePrintLayout(kA4WithBorders, Example(), &margins);
    EXPECT_DOUBLE_EQ(margins.top, c.kept.top);
    EXPECT_DOUBLE_EQ(margins.left, c.kept.left);
    EXPECT_DOUBLE_EQ(margins.bottom, c.kept.bottom);
    EXPECT_DOUBLE_EQ(margins.right, c.kept.right);
    EXPECT_EQ(layout.clipTop, 0);
    EXPECT_EQ(layout.clipBottom,
              static_cast<int32_t>(7016 - 300 - c.kept.bottom * 600 / 2.54 + 150));
  }
  // With zero margins the area is the whole printable part of the page.
  PrintMargins margins = NoMargins();
  PrintLayout layout = ComputePrintLayout(kA4WithBorders, Example(), &margins);
  EXPECT_EQ(layout.clipLeft, 0);
  EXPECT_EQ(layout.clipRight, 4960 - 200);
  EXPECT_EQ(layout.clipBottom, 7016 - 300);
}

TEST(PrintLayout, MarginsLeavingNoRoom) {
  PrintMargins margins = {20, 20, 20, 20};
  PrintLayout layout = ComputePrintLayout(kA4At600, Example(kPrintFitPage, true), &margins);
  EXPECT_EQ(layout.width, 0);
  EXPECT_EQ(layout.height, 0);
  EXPECT_EQ(layout.clipRight, layout.clipLeft);
  EXPECT_EQ(layout.clipBottom, layout.clipTop);
}

TEST(PrintLayout, ScreenSizeLengthOfAnUnknownMonitor) {
  EXPECT_DOUBLE_EQ(ScreenSizeLength(28.2, 40, 32), 28.2);
  EXPECT_DOUBLE_EQ(ScreenSizeLength(0, 40, 32), 40);
  EXPECT_DOUBLE_EQ(ScreenSizeLength(0, 0, 32), 32);
  EXPECT_DOUBLE_EQ(ScreenSizeLength(-3, -1, 24), 24);
}

}  // namespace
