// Automatic trimming on working pictures of every depth: a uniform border removed exactly,
// the background taken from the colour seen most often on the border, a picture of one
// colour left alone, and trimming inside a crop rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "capture/rules/auto_trim.h"
#include "imaging/convert_capture.h"
#include "imaging/raw_capture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

// A width x height grab drawn from rows of colours (y from the top), turned into a working
// picture in `mode`.
class Picture {
 public:
  Picture(int32_t width, int32_t height, uint32_t fill) : width_(width), height_(height) {
    EXPECT_EQ(AllocRawCapture(&raw_, width, height), 0);
    Fill({0, 0, width, height}, fill);
  }
  ~Picture() {
    FreeCaptureDib(&dib_);
    FreeRawCapture(&raw_);
  }
  void Fill(const CropRect& r, uint32_t colour) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) {
        uint8_t* p = raw_.pixels + (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
        p[0] = colour & 0xFF;
        p[1] = (colour >> 8) & 0xFF;
        p[2] = (colour >> 16) & 0xFF;
        p[3] = 0x5A;  // the fourth byte never counts
      }
    }
  }
  const CaptureDib& In(int32_t mode) {
    EXPECT_EQ(ConvertCapture(&raw_, &dib_, 0, 0, width_, height_, mode), 0);
    return dib_;
  }

 private:
  int32_t width_, height_;
  RawCapture raw_ = {};
  CaptureDib dib_ = {};
};

::testing::AssertionResult Same(const CropRect& got, const CropRect& want) {
  if (got.left == want.left && got.top == want.top && got.right == want.right &&
      got.bottom == want.bottom) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << got.left << ", " << got.top << ", "
                                       << got.right << ", " << got.bottom << ")";
}

TEST(AutoTrim, UniformBorderRemovedExactlyInEveryMode) {
  // A window of 30 x 20 at (7, 5) on a white desktop of 50 x 40; the window's frame is
  // black and its inside red, with one blue pixel at its top-left inner corner.
  Picture picture(50, 40, kWhite);
  picture.Fill({7, 5, 37, 25}, kBlack);
  picture.Fill({8, 6, 36, 24}, kRed);
  picture.Fill({8, 6, 9, 7}, kBlue);
  for (int32_t mode = 1; mode <= 6; ++mode) {
    const CaptureDib& dib = picture.In(mode);
    EXPECT_TRUE(Same(AutoTrim(dib, {0, 0, 50, 40}), {7, 5, 37, 25})) << "mode " << mode;
  }
}

TEST(AutoTrim, BackgroundIsTheCommonestBorderColour) {
  // Four borders of different colours: the top row (10 blue), the bottom row (10 green), the
  // left column between them (6 red) and the right column (6 red). Red wins with 12 and only
  // the left and right columns are trimmed: every row holds a colour other than red.
  Picture picture(10, 8, kWhite);
  picture.Fill({0, 0, 10, 1}, kBlue);
  picture.Fill({0, 7, 10, 8}, kGreen);
  picture.Fill({0, 1, 1, 7}, kRed);
  picture.Fill({9, 1, 10, 7}, kRed);
  const CaptureDib& dib = picture.In(6);
  EXPECT_EQ(BorderBackground(dib, {0, 0, 10, 8}), kRed);
  EXPECT_TRUE(Same(AutoTrim(dib, {0, 0, 10, 8}), {0, 0, 10, 8}));
  // With the right column and two pixels of the left one green, green is seen most often
  // (18): only the green bottom row goes.
  picture.Fill({9, 1, 10, 7}, kGreen);
  picture.Fill({0, 1, 1, 3}, kGreen);
  const CaptureDib& green = picture.In(6);
  EXPECT_EQ(BorderBackground(green, {0, 0, 10, 8}), kGreen);
  EXPECT_TRUE(Same(AutoTrim(green, {0, 0, 10, 8}), {0, 0, 10, 7}));
}

TEST(AutoTrim, FirstSeenWinsATie) {
  // Top row white (4), bottom row black (4), no columns between: a tie, white first.
  Picture picture(4, 2, kWhite);
  picture.Fill({0, 1, 4, 2}, kBlack);
  const CaptureDib& dib = picture.In(6);
  EXPECT_EQ(BorderBackground(dib, {0, 0, 4, 2}), kWhite);
  EXPECT_TRUE(Same(AutoTrim(dib, {0, 0, 4, 2}), {0, 1, 4, 2}));
}

TEST(AutoTrim, OneColourChangesNothing) {
  Picture picture(17, 9, kBlue);
  for (int32_t mode = 1; mode <= 6; ++mode) {
    EXPECT_TRUE(Same(AutoTrim(picture.In(mode), {0, 0, 17, 9}), {0, 0, 17, 9}));
    EXPECT_TRUE(Same(AutoTrim(picture.In(mode), {3, 2, 9, 7}), {3, 2, 9, 7}));
  }
}

TEST(AutoTrim, InsideACropRectangle) {
  // Only the rectangle's own border counts: inside (10, 10, 40, 30) the background is grey
  // around a black block, although the picture's own border is white.
  Picture picture(50, 40, kWhite);
  picture.Fill({10, 10, 40, 30}, 0x808080);
  picture.Fill({20, 15, 22, 16}, kBlack);
  const CaptureDib& dib = picture.In(6);
  EXPECT_TRUE(Same(AutoTrim(dib, {10, 10, 40, 30}), {20, 15, 22, 16}));
  EXPECT_TRUE(Same(AutoTrim(dib, {0, 0, 50, 40}), {10, 10, 40, 30}));
  // One pixel of another colour in a corner keeps the rows and columns out to it.
  picture.Fill({49, 39, 50, 40}, kBlack);
  EXPECT_TRUE(Same(AutoTrim(picture.In(6), {0, 0, 50, 40}), {10, 10, 50, 40}));
}

TEST(AutoTrim, RectanglesOutsideThePictureAreLeftAlone) {
  Picture picture(8, 8, kWhite);
  const CaptureDib& dib = picture.In(6);
  const CropRect bad[] = {{0, 0, 9, 8}, {-1, 0, 8, 8}, {4, 0, 4, 8}, {0, 5, 8, 3}};
  for (const CropRect& r : bad) EXPECT_TRUE(Same(AutoTrim(dib, r), r));
  CaptureDib empty = {};
  EXPECT_TRUE(Same(AutoTrim(empty, {0, 0, 8, 8}), {0, 0, 8, 8}));
}

}  // namespace
