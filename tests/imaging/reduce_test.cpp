/*
 * Tests the 8-bit palette tools: makeFixedPalette's fixed 256-entry layout, reduceTo8Bit's
 * nearest-colour search, its per-call cache of five-bit keys, its error diffusion and its
 * refusals, and expandBitsTo8's 1-bit to 8-bit expansion. Each test allocates ImageDesc pictures
 * with allocImage, fills and reads them through imageRow, which counts rows from the top, and
 * frees them with freeImage at the end. Results are compared by index, or by palette colour where
 * several entries share one colour.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "imaging/colour_tables.h"
#include "imaging/image.h"
#include "imaging/image_convert.h"
#include "test_support.h"

namespace {

using imgtest::imageRow;

// Plain ints, so squared differences in distance cannot wrap and RgbQuad bytes widen into it.
struct Rgb {
  int r, g, b;
};

// Writes one 24-bit pixel in blue, green, red byte order. imageRow returns a const pointer, so it
// is cast back to writable. x is not checked against the width.
void setPixel24(ImageDesc& image, uint32_t x, uint32_t y, Rgb c) {
  uint8_t* p = const_cast<uint8_t*>(imageRow(image, y)) + x * 3;
  p[0] = static_cast<uint8_t>(c.b);
  p[1] = static_cast<uint8_t>(c.g);
  p[2] = static_cast<uint8_t>(c.r);
}

// Squared RGB distance, the measure the nearest-colour tests use to judge reduceTo8Bit. Its
// largest value, 3 * 255 * 255 = 195075, fits an int.
int distance(Rgb c, const RgbQuad& e) {
  return (c.r - e.rgbRed) * (c.r - e.rgbRed) + (c.g - e.rgbGreen) * (c.g - e.rgbGreen) +
         (c.b - e.rgbBlue) * (c.b - e.rgbBlue);
}

// makeFixedPalette overwrites a colors of 16 with 256, returns that count and leaves imageType
// alone. A 24-bit picture gets no palette and a return of 0.
TEST(MakeFixedPalette, Layout) {
  ImageDesc image{};
  ASSERT_EQ(allocImage(&image, 2, 2, 8), 0);
  image.colors = 16;
  ASSERT_EQ(makeFixedPalette(&image), 256);
  EXPECT_EQ(image.colors, 256);
  EXPECT_EQ(image.imageType, 1u);  // kept as it was
  struct Entry {
    int index, r, g, b;
  };
  // Samples the start of the table, the run from 16, the block near 224 and the end. Entries 0 and
  // 225 are both black, and 10 and 255 are both white, so the table repeats colours.
  const Entry entries[] = {{0, 0, 0, 0},         {1, 128, 0, 0},       {8, 192, 220, 192},
                           {9, 166, 202, 240},   {10, 255, 255, 255},  {11, 255, 255, 204},
                           {15, 255, 255, 0},    {16, 255, 204, 255},  {46, 204, 255, 255},
                           {225, 0, 0, 0},       {224, 0, 0, 51},      {226, 16, 16, 16},
                           {227, 28, 28, 28},    {245, 244, 244, 244}, {246, 255, 251, 240},
                           {247, 160, 160, 164}, {255, 255, 255, 255}, {252, 0, 0, 255}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(image.palette[e.index].rgbRed, e.r);
    EXPECT_EQ(image.palette[e.index].rgbGreen, e.g);
    EXPECT_EQ(image.palette[e.index].rgbBlue, e.b);
    EXPECT_EQ(image.palette[e.index].rgbReserved, 0);
  }
  freeImage(&image);

  ImageDesc truecolour{};
  ASSERT_EQ(allocImage(&truecolour, 2, 2, 24), 0);
  EXPECT_EQ(makeFixedPalette(&truecolour), 0);
  EXPECT_EQ(truecolour.colors, 0);
  freeImage(&truecolour);
}

// Mode 2 against a brute-force search: one colour per cache key, so every pixel is searched.
TEST(ReduceTo8Bit, SortedAxisSearchFindsNearest) {
  // Three targets: the fixed palette, kPalette256 copied in, and a five-colour palette. Its widest
  // spread is along green, and two of its entries have equal green, which exercises ties in the
  // sorted-axis search.
  ImageDesc fixed{}, mode5{}, skewed{};
  ASSERT_EQ(allocImage(&fixed, 256, 128, 8), 0);
  ASSERT_EQ(allocImage(&mode5, 256, 128, 8), 0);
  ASSERT_EQ(allocImage(&skewed, 256, 128, 8), 0);
  makeFixedPalette(&fixed);
  for (int i = 0; i < 256; ++i) mode5.palette[i] = kPalette256[i];
  // Five colours, widest along green, with equal green keys.
  const RgbQuad few[5] = {
      {10, 0, 40, 0}, {200, 250, 30, 0}, {10, 0, 60, 0}, {90, 120, 90, 0}, {0, 120, 0, 0}};
  for (int i = 0; i < 5; ++i) skewed.palette[i] = few[i];
  skewed.colors = 5;

  ImageDesc source{};
  ASSERT_EQ(allocImage(&source, 256, 128, 24), 0);
  // Each of the 32768 keys gets one pixel, row-major in the 256 by 128 picture. The added 3, 6 and
  // 1 keep each colour inside its own key. For example, key 1057 = 1 * 1024 + 1 * 32 + 1 gives the
  // colour (11, 14, 9) at x 33, y 4.
  for (int key = 0; key < 32768; ++key) {
    const Rgb c{(key >> 10) * 8 + 3, ((key >> 5) & 31) * 8 + 6, (key & 31) * 8 + 1};
    setPixel24(source, key % 256, key / 256, c);
  }
  for (ImageDesc* target : {&fixed, &mode5, &skewed}) {
    ASSERT_EQ(reduceTo8Bit(&source, target, 2), 0);
    int wrong = 0;
    // Only the distance of the chosen entry is compared with the brute-force minimum, so an
    // equally near entry counts as right.
    for (int key = 0; key < 32768; ++key) {
      const Rgb c{(key >> 10) * 8 + 3, ((key >> 5) & 31) * 8 + 6, (key & 31) * 8 + 1};
      const uint8_t index = imageRow(*target, key / 256)[key % 256];
      // For the five-colour palette, this rejects indices 5 to 255.
      ASSERT_LT(index, target->colors);
      int best = INT_MAX;
      for (int i = 0; i < target->colors; ++i)
        best = std::min(best, distance(c, target->palette[i]));
      if (distance(c, target->palette[index]) != best) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
  for (ImageDesc* d : {&fixed, &mode5, &skewed, &source}) freeImage(d);
}

TEST(ReduceTo8Bit, ExactColoursMapToThemselves) {
  // A picture of one palette colour maps to an entry of exactly that colour, from a 24-bit
  // source and from an 8-bit one whose palette is reversed.
  ImageDesc target{}, source{}, paletted{};
  ASSERT_EQ(allocImage(&target, 4, 3, 8), 0);
  ASSERT_EQ(allocImage(&source, 4, 3, 24), 0);
  ASSERT_EQ(allocImage(&paletted, 4, 3, 8), 0);
  makeFixedPalette(&target);
  // paletted's palette is target's reversed, so paletted index 255 - i holds target colour i. The
  // 8-bit source yields colour i only if its indices are read through its own palette.
  for (int i = 0; i < 256; ++i) paletted.palette[i] = target.palette[255 - i];
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    const RgbQuad want = target.palette[i];
    for (uint32_t y = 0; y < 3; ++y) {
      for (uint32_t x = 0; x < 4; ++x) {
        setPixel24(source, x, y, Rgb{want.rgbRed, want.rgbGreen, want.rgbBlue});
        const_cast<uint8_t*>(imageRow(paletted, y))[x] = static_cast<uint8_t>(255 - i);
      }
    }
    for (ImageDesc* src : {&source, &paletted}) {
      ASSERT_EQ(reduceTo8Bit(src, &target, 2), 0);
      for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
          // Compared by colour, not index: the fixed palette repeats colours, so either entry of a
          // repeated colour is a right answer.
          const RgbQuad& got = target.palette[imageRow(target, y)[x]];
          ASSERT_EQ(got.rgbRed, want.rgbRed);
          ASSERT_EQ(got.rgbGreen, want.rgbGreen);
          ASSERT_EQ(got.rgbBlue, want.rgbBlue);
        }
      }
    }
  }
  for (ImageDesc* d : {&target, &source, &paletted}) freeImage(d);
}

TEST(ReduceTo8Bit, CacheKeepsTheFirstFoundPerFiveBitKey) {
  // Two entries that differ in the low bits of red only: both colours share one key.
  // Rows of 2 and of 7 pixels alternating the two colours, the first colour first.
  for (const int32_t width : {2, 7}) {
    SCOPED_TRACE(width);
    ImageDesc target{}, source{};
    ASSERT_EQ(allocImage(&target, width, 1, 8), 0);
    ASSERT_EQ(allocImage(&source, width, 1, 24), 0);
    // 100 >> 3 and 103 >> 3 are both 12, so both source colours fall in one five-bit key.
    target.palette[0] = RgbQuad{100, 100, 100, 0};
    target.palette[1] = RgbQuad{100, 100, 103, 0};
    target.colors = 2;
    struct Case {
      Rgb first, second;
      uint8_t index;
    };
    // Each pixel takes the index found for the row's first colour, even where the second colour's
    // own nearest entry is the other one. The swapped second case gives 0, so the cache does not
    // carry over between calls. Widths 2 and 7 give an even and an odd row length.
    for (const Case& c :
         {Case{{103, 100, 100}, {100, 100, 100}, 1}, Case{{100, 100, 100}, {103, 100, 100}, 0}}) {
      for (int32_t x = 0; x < width; ++x) {
        setPixel24(source, x, 0, x % 2 == 0 ? c.first : c.second);
      }
      ASSERT_EQ(reduceTo8Bit(&source, &target, 2), 0);
      for (int32_t x = 0; x < width; ++x) EXPECT_EQ(imageRow(target, 0)[x], c.index) << x;
    }
    freeImage(&target);
    freeImage(&source);
  }
}

TEST(ReduceTo8Bit, FloydSteinbergWorkedExample) {
  // Grey 90 everywhere, palette black and white. Worked by hand, rows top first:
  //   (0,0) 90 -> black, e 90: right 90+39=129, below 90+28=118, below-right 90+5=95
  //   (1,0) 129 -> white, e -126: right 90-56=34, below-left 118-24=94, below 95-40=55,
  //         below-right 90-8=82
  //   (2,0) 34 -> black, e 34: below-left 55+6=61, below 82+10=92
  //   (0,1) 94 -> black, e 94: right 61+41=102
  //   (1,1) 102 -> black, e 102: right 92+44=136
  //   (2,1) 136 -> white
  ImageDesc target{}, source{};
  ASSERT_EQ(allocImage(&target, 3, 2, 8), 0);
  ASSERT_EQ(allocImage(&source, 3, 2, 24), 0);
  // The diffused parts are error * 7, 5, 3 and 1 over 16, rounded down, so negative errors round
  // away from zero. For example, -126 * 7 / 16 = -55.125 gives -56 in the trace above.
  target.palette[0] = RgbQuad{0, 0, 0, 0};
  target.palette[1] = RgbQuad{255, 255, 255, 0};
  target.colors = 2;
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x) setPixel24(source, x, y, Rgb{90, 90, 90});
  }
  // Mode 3 diffuses the error. Mode 2, on the same picture below, maps every 90 to the nearer
  // black.
  ASSERT_EQ(reduceTo8Bit(&source, &target, 3), 0);
  EXPECT_EQ(imageRow(target, 0)[0], 0);
  EXPECT_EQ(imageRow(target, 0)[1], 1);
  EXPECT_EQ(imageRow(target, 0)[2], 0);
  EXPECT_EQ(imageRow(target, 1)[0], 0);
  EXPECT_EQ(imageRow(target, 1)[1], 0);
  EXPECT_EQ(imageRow(target, 1)[2], 1);
  // Without diffusion every pixel is black.
  ASSERT_EQ(reduceTo8Bit(&source, &target, 2), 0);
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(imageRow(target, y)[x], 0);
  }
  EXPECT_EQ(target.palette[1].rgbRed, 255);  // palette untouched
  freeImage(&target);
  freeImage(&source);
}

TEST(ReduceTo8Bit, Refusals) {
  ImageDesc eight{}, truecolour{}, one{}, other{};
  ASSERT_EQ(allocImage(&eight, 4, 4, 8), 0);
  ASSERT_EQ(allocImage(&truecolour, 4, 4, 24), 0);
  ASSERT_EQ(allocImage(&one, 4, 4, 1), 0);
  ASSERT_EQ(allocImage(&other, 4, 4, 8), 0);
  // Only modes 2 and 3 are accepted: 4, -1, 0 and 1 all give -5.
  EXPECT_EQ(reduceTo8Bit(&truecolour, &eight, 4), -5);
  EXPECT_EQ(reduceTo8Bit(&truecolour, &eight, -1), -5);
  EXPECT_EQ(reduceTo8Bit(&truecolour, &eight, 0), -5);  // the tree search is not provided
  EXPECT_EQ(reduceTo8Bit(&truecolour, &eight, 1), -5);
  // A 1-bit source, or a 24-bit target, gives -26.
  EXPECT_EQ(reduceTo8Bit(&one, &eight, 2), -26);
  EXPECT_EQ(reduceTo8Bit(&truecolour, &truecolour, 2), -26);
  // A colour count of zero on either the source or the target gives -1.
  other.colors = 0;
  EXPECT_EQ(reduceTo8Bit(&other, &eight, 2), -1);
  EXPECT_EQ(reduceTo8Bit(&truecolour, &other, 2), -1);
  // The pointer is restored before freeImage, so the buffer is still freed.
  uint8_t* bits = truecolour.bits;
  truecolour.bits = nullptr;
  EXPECT_EQ(reduceTo8Bit(&truecolour, &eight, 2), -42);
  truecolour.bits = bits;
  for (ImageDesc* d : {&eight, &truecolour, &one, &other}) freeImage(d);
}

TEST(ExpandBitsTo8, SetBitsBecomeWhiteWhateverThePalette) {
  ImageDesc source{}, target{};
  ASSERT_EQ(allocImage(&source, 10, 2, 1), 0);
  ASSERT_EQ(allocImage(&target, 8, 3, 8), 0);
  // The source palette is the opposite of the result, which shows that a set bit becomes 255
  // without the palette being read.
  source.palette[0] = RgbQuad{255, 255, 255, 0};  // white, black
  source.palette[1] = RgbQuad{0, 0, 0, 0};
  // Bits are read most significant first, so 0xA5 gives row0. Only 8 of the 10 source columns fit
  // the target, and target row 2 has no source row.
  const_cast<uint8_t*>(imageRow(source, 0))[0] = 0xA5;  // 1010 0101
  const_cast<uint8_t*>(imageRow(source, 1))[0] = 0x0F;
  target.palette[3].rgbRed = 7;
  target.imageType = 0;
  ASSERT_EQ(expandBitsTo8(&source, &target), 0);
  const uint8_t row0[8] = {255, 0, 255, 0, 0, 255, 0, 255};
  const uint8_t row1[8] = {0, 0, 0, 0, 255, 255, 255, 255};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(imageRow(target, 0)[x], row0[x]);
    EXPECT_EQ(imageRow(target, 1)[x], row1[x]);
    EXPECT_EQ(imageRow(target, 2)[x], 0);  // outside the common area
  }
  // The target palette is rewritten, and imageType, set to 0 above, is classified as 1 afterwards.
  EXPECT_EQ(target.palette[3].rgbRed, 3);
  EXPECT_EQ(ClassifyImage(&target), 1);
  EXPECT_EQ(expandBitsTo8(&target, &target), -26);
  ImageDesc truecolour{};
  ASSERT_EQ(allocImage(&truecolour, 8, 3, 24), 0);
  EXPECT_EQ(expandBitsTo8(&source, &truecolour), -26);
  for (ImageDesc* d : {&source, &target, &truecolour}) freeImage(d);
}

}  // namespace
