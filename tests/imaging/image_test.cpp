/*
 * Tests the image descriptor helpers: allocation and release, grey-palette detection,
 * classification, region checks and the common area of two pictures. allocImage places header,
 * palette and pixels in one block and fills in the header, the inclusive region and a default
 * palette. checkImage and its named wrappers accept or reject a picture. The rejection codes are
 * checked in a fixed order, which the cases below pin down.
 */
#include "imaging/image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One allocation outcome: the requested size and depth, the return code, and on success the padded
// row stride, the depth stored in the header, the palette size and imageType.
struct AllocCase {
  int32_t width, height, bits;
  int32_t code;
  uint32_t rowBytes, storedBits;
  int32_t colors;
  uint32_t imageType;
};

TEST(AllocImage, SizesDepthsAndCodes) {
  const AllocCase cases[] = {
      {1, 1, 24, 0, 4, 24, 0, 0}, {33, 2, 1, 0, 8, 1, 2, 1},           {5, 3, 4, 0, 8, 8, 256, 1},
      {3, 2, 8, 0, 4, 8, 256, 1}, {3, 2, 16, 0, 8, 16, 0, 1},          {7, 1, 24, 0, 24, 24, 0, 0},
      {4, 4, 2, -26, 0, 0, 0, 0}, {4, 4, 12, -26, 0, 0, 0, 0},         {4, 4, 32, -26, 0, 0, 0, 0},
      {0, 4, 8, -1, 0, 0, 0, 0},  {4, 0, 24, -1, 0, 0, 0, 0},          {0, 0, 2, -26, 0, 0, 0, 0},
      {-3, 4, 8, -1, 0, 0, 0, 0}, {60000, 60000, 24, -14, 0, 0, 0, 0},
  };
  for (const AllocCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.bits);
    ImageDesc d;
    std::memset(&d, 0x5A, sizeof(d));  // allocImage must empty whatever it is given
    ASSERT_EQ(allocImage(&d, c.width, c.height, c.bits), c.code);
    // Every failure must leave the descriptor empty: null pointers and zero stride.
    if (c.code != 0) {
      EXPECT_EQ(d.header, nullptr);
      EXPECT_EQ(d.bits, nullptr);
      EXPECT_EQ(d.rowBytes, 0u);
      continue;
    }
    EXPECT_EQ(d.rowBytes, c.rowBytes);
    EXPECT_EQ(d.header->biBitCount, c.storedBits);
    EXPECT_EQ(d.colors, c.colors);
    EXPECT_EQ(d.imageType, c.imageType);
    EXPECT_EQ(d.header->biSize, 40u);
    EXPECT_EQ(d.header->biWidth, c.width);
    EXPECT_EQ(d.header->biHeight, c.height);
    EXPECT_EQ(d.header->biPlanes, 1);
    // biSizeImage counts padded rows: 8 * 2 = 16 for the 33x2 one-bit case.
    EXPECT_EQ(d.header->biSizeImage, c.rowBytes * c.height);
    EXPECT_EQ(d.header->biClrUsed, static_cast<uint32_t>(c.colors));
    EXPECT_EQ(d.header->biClrImportant, static_cast<uint32_t>(c.colors));
    EXPECT_EQ(d.startX, 0u);
    EXPECT_EQ(d.startY, 0u);
    // The region is inclusive, so the last column is width - 1.
    EXPECT_EQ(d.endX, static_cast<uint32_t>(c.width - 1));
    EXPECT_EQ(d.endY, static_cast<uint32_t>(c.height - 1));
    // One block: header, palette, pixels.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(d.header) + 40 + 4 * c.colors, d.bits);
    // Only 16- and 24-bit pictures come without a palette.
    EXPECT_EQ(d.palette == nullptr, c.colors == 0);
    for (uint32_t i = 0; i < c.rowBytes * c.height; ++i) ASSERT_EQ(d.bits[i], 0);
    EXPECT_EQ(d.bitmap, nullptr);
    freeImage(&d);
    // freeImage nulls the header, which is what makes the repeated call below a no-op.
    EXPECT_EQ(d.header, nullptr);
    freeImage(&d);  // a second release is harmless
  }
}

// One-bit pictures get black then white; a 4-bit request, stored as 8 bits, gets the 256-level
// ramp where entry i is (i, i, i).
TEST(AllocImage, DefaultGreyPalettes) {
  ImageDesc one{}, eight{};
  ASSERT_EQ(allocImage(&one, 2, 2, 1), 0);
  ASSERT_EQ(allocImage(&eight, 2, 2, 4), 0);
  EXPECT_EQ(one.palette[0].rgbRed, 0);
  EXPECT_EQ(one.palette[1].rgbBlue, 255);
  EXPECT_EQ(one.palette[1].rgbGreen, 255);
  EXPECT_EQ(one.palette[1].rgbRed, 255);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(eight.palette[i].rgbBlue, i);
    EXPECT_EQ(eight.palette[i].rgbGreen, i);
    EXPECT_EQ(eight.palette[i].rgbRed, i);
    EXPECT_EQ(eight.palette[i].rgbReserved, 0);
  }
  freeImage(&one);
  freeImage(&eight);
}

// isGreyImage needs the exact ascending ramp for the palette size, or the imageType flag when
// there is no palette.
TEST(GreyTest, PaletteAndFlagRules) {
  ImageDesc d{};
  ASSERT_EQ(allocImage(&d, 4, 4, 8), 0);
  EXPECT_EQ(isGreyImage(&d), 1);
  std::swap(d.palette[10], d.palette[11]);  // right greys, wrong order
  EXPECT_EQ(isGreyImage(&d), 0);
  std::swap(d.palette[10], d.palette[11]);
  d.palette[200].rgbGreen = 201;  // not grey any more
  EXPECT_EQ(isGreyImage(&d), 0);
  // Black and white on an 8-bit picture is not the 8-bit ramp.
  d.colors = 2;
  d.palette[1] = RgbQuad{255, 255, 255, 0};
  EXPECT_EQ(isGreyImage(&d), 0);
  setGreyPalette(&d);  // biClrUsed 256: the whole ramp again
  EXPECT_EQ(d.colors, 256);
  EXPECT_EQ(d.palette[200].rgbGreen, 200);
  EXPECT_EQ(isGreyImage(&d), 1);
  // An empty palette on an 8-bit picture is not grey.
  d.colors = 0;
  EXPECT_EQ(isGreyImage(&d), 0);
  freeImage(&d);

  ImageDesc bw{};
  ASSERT_EQ(allocImage(&bw, 9, 1, 1), 0);
  EXPECT_EQ(isGreyImage(&bw), 1);
  EXPECT_EQ(ClassifyImage(&bw), 0);  // 1 bit is class 0 even with a grey palette
  // Swapping black and white breaks the required order.
  bw.palette[0] = RgbQuad{255, 255, 255, 0};
  bw.palette[1] = RgbQuad{0, 0, 0, 0};
  EXPECT_EQ(isGreyImage(&bw), 0);
  freeImage(&bw);

  ImageDesc sixteen{};
  // A 16-bit picture has no palette; its greyness comes from imageType 1 alone.
  ASSERT_EQ(allocImage(&sixteen, 3, 3, 16), 0);
  EXPECT_EQ(isGreyImage(&sixteen), 1);
  EXPECT_EQ(ClassifyImage(&sixteen), 1);
  // Clearing the flag turns it into class 4, like truecolour.
  sixteen.imageType = 0;
  EXPECT_EQ(isGreyImage(&sixteen), 0);
  EXPECT_EQ(ClassifyImage(&sixteen), 4);
  setGreyPalette(&sixteen);
  EXPECT_EQ(sixteen.imageType, 1u);
  freeImage(&sixteen);
}

// Classes seen here: 0 for 1 bit, 1 for the 8-bit grey ramp, 2 for a 4-bit header with a non-grey
// palette, 3 for an 8-bit colour palette and 4 for 24 bits.
TEST(ClassifyImage, Classes) {
  ImageDesc grey{}, colour{}, sixteenColours{}, truecolour{};
  ASSERT_EQ(allocImage(&grey, 2, 2, 8), 0);
  ASSERT_EQ(allocImage(&colour, 2, 2, 8), 0);
  ASSERT_EQ(allocImage(&sixteenColours, 2, 2, 8), 0);
  ASSERT_EQ(allocImage(&truecolour, 2, 2, 24), 0);
  colour.palette[3].rgbRed = 99;
  sixteenColours.colors = 16;
  sixteenColours.palette[1] = RgbQuad{0, 0, 128, 0};
  EXPECT_EQ(ClassifyImage(&grey), 1);
  EXPECT_EQ(ClassifyImage(&colour), 3);
  EXPECT_EQ(ClassifyImage(&sixteenColours), 3);  // held as 8 bits
  EXPECT_EQ(ClassifyImage(&truecolour), 4);
  grey.header->biBitCount = 4;  // a header that says 4 bits
  grey.palette[5].rgbBlue = 1;
  EXPECT_EQ(ClassifyImage(&grey), 2);
  for (ImageDesc* d : {&grey, &colour, &sixteenColours, &truecolour}) freeImage(d);
}

TEST(CheckImage, StepsInOrder) {
  ImageDesc d{};
  ASSERT_EQ(allocImage(&d, 20, 10, 8), 0);
  d.startX = 10;
  d.endX = 5;
  d.startY = 7;
  d.endY = 2;
  // A reversed region is accepted and its ends are swapped.
  EXPECT_EQ(checkImage(&d, kDepthsAny), 0);
  EXPECT_EQ(d.startX, 5u);
  EXPECT_EQ(d.endX, 10u);
  EXPECT_EQ(d.startY, 2u);
  EXPECT_EQ(d.endY, 7u);

  struct Case {
    const char* what;
    void (*change)(ImageDesc&);
    uint32_t mask;
    int32_t code;
  };
  // Each case damages a fresh 20x10 picture; the last one shows the range is checked before
  // compression.
  const Case cases[] = {
      {"whole picture", [](ImageDesc&) {}, kDepths8or24, 0},
      {"null bits", [](ImageDesc& i) { i.bits = nullptr; }, kDepthsAny, -42},
      {"null header", [](ImageDesc& i) { i.header = nullptr; }, kDepthsAny, -1},
      {"endX at width", [](ImageDesc& i) { i.endX = 20; }, kDepthsAny, -1},
      {"endY at height", [](ImageDesc& i) { i.endY = 10; }, kDepthsAny, -1},
      {"short rows", [](ImageDesc& i) { i.rowBytes = 19; }, kDepthsAny, -1},
      {"compressed", [](ImageDesc& i) { i.header->biCompression = 1; }, kDepthsAny, -12},
      {"depth not allowed", [](ImageDesc&) {}, (1u << 1) | (1u << 24), -26},
      {"bad range before compression",
       [](ImageDesc& i) {
         i.header->biCompression = 1;
         i.endY = 99;
       },
       kDepthsAny, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageDesc copy{};
    ASSERT_EQ(allocImage(&copy, 20, 10, 8), 0);
    // Saved so that the block can still be freed after a case nulls these pointers.
    BitmapInfoHeader* header = copy.header;
    uint8_t* bits = copy.bits;
    c.change(copy);
    EXPECT_EQ(checkImage(&copy, c.mask), c.code);
    copy.header = header;
    copy.bits = bits;
    freeImage(&copy);
  }
  freeImage(&d);

  ImageDesc sixteen{};
  ASSERT_EQ(allocImage(&sixteen, 4, 4, 16), 0);
  // Sixteen bits passes only the wrapper that accepts any depth.
  EXPECT_EQ(checkImage1to24(&sixteen), -26);
  EXPECT_EQ(checkImageAny(&sixteen), 0);
  EXPECT_EQ(checkImage8or24(&sixteen), -26);
  freeImage(&sixteen);

  // 1-bit pictures may be wider than 32767 columns, others may not.
  ImageDesc wide{};
  // 40000 columns: accepted at 1 bit, rejected with -1 at 8 bits.
  ASSERT_EQ(allocImage(&wide, 40000, 1, 1), 0);
  EXPECT_EQ(checkImage1to24(&wide), 0);
  freeImage(&wide);
  ASSERT_EQ(allocImage(&wide, 40000, 1, 8), 0);
  EXPECT_EQ(checkImage1to24(&wide), -1);
  freeImage(&wide);
}

// Each side is the smaller region extent. After the moves, a is 10 - 8 = 2 columns wide and b is 8
// - 2 = 6 rows high, giving min(2, 4) = 2 and min(3, 6) = 3.
TEST(CommonArea, SmallerOfEachSide) {
  ImageDesc a{}, b{};
  ASSERT_EQ(allocImage(&a, 10, 3, 8), 0);
  ASSERT_EQ(allocImage(&b, 4, 8, 24), 0);
  AreaSize s = commonArea(&a, &b);
  EXPECT_EQ(s.columns, 4u);
  EXPECT_EQ(s.rows, 3u);
  a.startX = 8;  // area width 2
  b.startY = 2;  // area height 6
  s = commonArea(&a, &b);
  EXPECT_EQ(s.columns, 2u);
  EXPECT_EQ(s.rows, 3u);
  freeImage(&a);
  freeImage(&b);
}

}  // namespace
