/*
 * Tests the BMP reader. readBmpInfo fills a BitmapInfoHeader from a file, and loadBmp decodes
 * pixels into an ImageDesc that allocImage has already sized. Each test builds a file in memory
 * with makeBmp from a BmpRecipe and sometimes patches single header bytes. It then writes the file
 * under a temporary folder and checks the return code together with the rows, palette, colour
 * count and imageType bit that result. Rows are read with imageRow, where row 0 is the top of the
 * picture, even though BMP rows are stored bottom-up.
 */
#include "imaging/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"

namespace {

using imgtest::BmpRecipe;
using imgtest::Bytes;
using imgtest::imageRow;
using imgtest::makeBmp;
using imgtest::TempDir;

// Packs each colour into a 4-byte palette entry in blue, green, red, zero order. For example,
// 0x800000 becomes 00 00 80 00.
Bytes quads(std::initializer_list<uint32_t> rgbs) {  // 0xRRGGBB each
  Bytes b;
  for (uint32_t v : rgbs) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v >> 16));
    b.push_back(0);
  }
  return b;
}

class BmpReader : public testing::Test {
 protected:
  std::string save(const Bytes& bytes) {
    // The counter gives every saved file its own name, so the several files one test writes never
    // overwrite each other.
    const std::string name = dir_.path(imgtest::numbered("f", count_++, ".bmp"));
    EXPECT_TRUE(imgtest::writeFile(name, bytes));
    return name;
  }
  // Loads into a fresh image of the given size and depth; returns the code.
  int32_t load(const Bytes& bytes, int32_t width, int32_t height, int32_t bits) {
    // Frees the image of any earlier load first, so one test can call load repeatedly with
    // different target sizes and depths.
    freeImage(&image_);
    EXPECT_EQ(allocImage(&image_, width, height, bits), 0);
    return loadBmp(save(bytes).c_str(), &image_);
  }
  void TearDown() override { freeImage(&image_); }

  TempDir dir_;
  int count_ = 0;
  ImageDesc image_{};
};

TEST_F(BmpReader, InfoCompletesMissingValues) {
  BmpRecipe s;
  s.width = 3;
  s.height = 2;
  s.bitCount = 8;
  s.xPels = 3780;
  s.yPels = 2835;
  s.palette = Bytes(1024, 0);
  s.pixels = Bytes(8, 0);
  Bytes file = makeBmp(s);
  // Bytes 34 and 35 are the low half of biSizeImage (14-byte file header plus 20). The reader must
  // then compute it: a 3-pixel 8-bit row pads to 4 bytes, and 4 times 2 rows gives the 8 checked
  // below.
  file[34] = file[35] = 0;  // biSizeImage 0
  BitmapInfoHeader h{};
  ASSERT_EQ(readBmpInfo(save(file).c_str(), &h), 0);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biClrUsed, 256u);
  EXPECT_EQ(h.biClrImportant, 256u);
  EXPECT_EQ(h.biSizeImage, 8u);
  EXPECT_EQ(h.biXPelsPerMeter, 3780);
  EXPECT_EQ(h.biYPelsPerMeter, 2835);

  BmpRecipe os2;  // 12-byte header: 16-bit fields, 3-byte palette entries
  os2.infoSize = 12;
  os2.width = 2;
  os2.height = 5;
  os2.bitCount = 1;
  os2.palette = {0, 0, 0, 255, 255, 255};
  os2.pixels = Bytes(24, 0);  // a file of at least 54 bytes
  ASSERT_EQ(readBmpInfo(save(makeBmp(os2)).c_str(), &h), 0);
  EXPECT_EQ(h.biSize, 12u);
  EXPECT_EQ(h.biWidth, 2);
  EXPECT_EQ(h.biHeight, 5);
  EXPECT_EQ(h.biBitCount, 1);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biClrUsed, 2u);
  // 2 pixels at 1 bit pad to a 4-byte row, and 4 times 5 rows gives 20. The count of 2 is 2 to the
  // power 1.
  EXPECT_EQ(h.biSizeImage, 20u);

  BmpRecipe topDown;
  topDown.height = -2;
  topDown.pixels = Bytes(8, 0);
  ASSERT_EQ(readBmpInfo(save(makeBmp(topDown)).c_str(), &h), 0);
  EXPECT_EQ(h.biHeight, -2);
  // A negative height is reported as stored, and no colour count is filled in for this depth.
  EXPECT_EQ(h.biClrUsed, 0u);
}

TEST_F(BmpReader, InfoFailures) {
  BmpRecipe good;
  good.width = 2;
  good.height = 2;
  // The default recipe holds 24-bit pixels: a 2-pixel row is 6 bytes padded to 8, so 16 bytes
  // cover 2 rows.
  good.pixels = Bytes(16, 0);
  struct Case {
    const char* what;
    Bytes file;
    int32_t code;
  };
  std::vector<Case> cases;
  Bytes ba = makeBmp(good);
  ba[1] = 'A';
  cases.push_back({"BA signature", ba, -27});
  const Bytes whole = makeBmp(good);
  // One byte short of the 14-byte file header plus the 40-byte info header.
  cases.push_back({"53 bytes", Bytes(whole.begin(), whole.begin() + 53), -27});
  auto with = [&](auto change) {
    BmpRecipe s = good;
    change(s);
    return makeBmp(s);
  };
  cases.push_back({"zero width", with([](BmpRecipe& s) { s.width = 0; }), -9});
  cases.push_back({"negative width", with([](BmpRecipe& s) { s.width = -4; }), -9});
  cases.push_back({"zero height", with([](BmpRecipe& s) { s.height = 0; }), -9});
  cases.push_back({"bit count 0", with([](BmpRecipe& s) { s.bitCount = 0; }), -9});
  cases.push_back({"bit count 33", with([](BmpRecipe& s) { s.bitCount = 33; }), -9});
  Bytes farOffset = makeBmp(good);
  farOffset[11] = 0x13;  // bfOffBits 0x1336, the file has 70 bytes
  cases.push_back({"offset past the end", farOffset, -9});
  Bytes bigHeader = makeBmp(good);
  bigHeader[14] = 0xFF;
  bigHeader[15] = 0xFF;  // biSize 65535
  cases.push_back({"biSize past the end", bigHeader, -9});
  Bytes huge = with([](BmpRecipe& s) {
    s.width = 0x7FFFFFFF;
    s.height = 0x7FFFFFFF;
  });
  // At 24 bits, one row of 0x7FFFFFFF pixels already needs 6442450944 bytes, so the computed size
  // cannot fit the 32-bit field.
  huge[34] = huge[35] = 0;  // biSizeImage to compute: beyond 4 GiB
  cases.push_back({"pixel data beyond 4 GiB", huge, -9});
  // Every case goes through both readBmpInfo and loadBmp and must give the same code, so the
  // loader rejects bad headers on its own path as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitmapInfoHeader h{};
    EXPECT_EQ(readBmpInfo(save(c.file).c_str(), &h), c.code);
    ImageDesc image{};
    ASSERT_EQ(allocImage(&image, 2, 2, 24), 0);
    EXPECT_EQ(loadBmp(save(c.file).c_str(), &image), c.code);
    freeImage(&image);
  }
  BitmapInfoHeader h{};
  EXPECT_EQ(readBmpInfo(dir_.path("missing.bmp").c_str(), &h), -4);
  // A path that does not exist and a path that names a folder both give the same code.
  EXPECT_EQ(readBmpInfo(dir_.dir().c_str(), &h), -4);  // a folder
  ASSERT_EQ(allocImage(&image_, 2, 2, 24), 0);
  EXPECT_EQ(loadBmp(dir_.path("missing.bmp").c_str(), &image_), -4);
}

TEST_F(BmpReader, FourBitsIntoEightWithSixteenEntries) {
  BmpRecipe s;
  s.width = 3;
  s.height = 2;
  s.bitCount = 4;
  s.palette =
      quads({0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
             0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF});
  // Nibbles are read high first, and each 2-byte row is padded to 4.
  s.pixels = {0x12, 0x30, 0, 0,   // bottom row: 1 2 3
              0xAB, 0xC0, 0, 0};  // top row: 10 11 12
  ASSERT_EQ(load(makeBmp(s), 3, 2, 4), 0);
  // The target was allocated at 4 bits, but after loading it holds 8 bits with one index per byte.
  EXPECT_EQ(image_.header->biBitCount, 8);
  EXPECT_EQ(image_.colors, 16);
  const uint8_t top[3] = {10, 11, 12}, bottom[3] = {1, 2, 3};
  EXPECT_EQ(std::memcmp(imageRow(image_, 0), top, 3), 0);
  EXPECT_EQ(std::memcmp(imageRow(image_, 1), bottom, 3), 0);
  EXPECT_EQ(image_.palette[9].rgbRed, 255);
  EXPECT_EQ(image_.palette[9].rgbBlue, 0);
  // Bit 0 of imageType stays clear because this palette is not a grey ramp.
  EXPECT_EQ(image_.imageType & 1, 0u);
}

TEST_F(BmpReader, EightBitsFullPaletteAndCropping) {
  BmpRecipe s;
  s.width = 3;
  s.height = 3;
  s.bitCount = 8;
  Bytes palette;
  // Entry i is grey (i, i, i), which makes the palette the ramp that sets bit 0 of imageType.
  for (int i = 0; i < 256; ++i) {
    const Bytes q = quads({static_cast<uint32_t>(i * 0x010101)});
    palette.insert(palette.end(), q.begin(), q.end());
  }
  s.palette = palette;
  s.pixels = {7, 8, 9, 0, 4, 5, 6, 0, 1, 2, 3, 0};  // rows bottom-up: top row is 1 2 3
  // A smaller target keeps the top-left corner: the bottom row and last column are lost.
  ASSERT_EQ(load(makeBmp(s), 2, 2, 8), 0);
  EXPECT_EQ(image_.colors, 256);
  EXPECT_EQ(imageRow(image_, 0)[0], 1);
  EXPECT_EQ(imageRow(image_, 0)[1], 2);
  EXPECT_EQ(imageRow(image_, 1)[0], 4);
  EXPECT_EQ(imageRow(image_, 1)[1], 5);
  EXPECT_EQ(image_.imageType & 1, 1u);  // the ramp: grey
  // A larger target is filled from its top-left; the rest stays zero.
  ASSERT_EQ(load(makeBmp(s), 4, 4, 8), 0);
  EXPECT_EQ(imageRow(image_, 0)[2], 3);
  EXPECT_EQ(imageRow(image_, 2)[0], 7);
  EXPECT_EQ(imageRow(image_, 3)[0], 0);
  EXPECT_EQ(imageRow(image_, 0)[3], 0);
}

TEST_F(BmpReader, OneBitCopiedAtStartColumn) {
  BmpRecipe s;
  s.width = 10;
  s.height = 1;
  s.bitCount = 1;
  s.palette = quads({0xFFFFFF, 0x000000});  // white, black
  s.pixels = {0xB4, 0xC0, 0, 0};            // 1011 0100 11
  freeImage(&image_);
  ASSERT_EQ(allocImage(&image_, 16, 1, 1), 0);
  // Fills the target with a known bit pattern so that kept bits can be told apart from written
  // ones.
  std::memset(image_.bits, 0x5A, 2);  // 0101 1010 0101 1010
  // startX moves the first written pixel to bit 3. The source bits are copied as stored, not
  // inverted to match the white-first palette.
  image_.startX = 3;
  ASSERT_EQ(loadBmp(save(makeBmp(s)).c_str(), &image_), 0);
  // Bits 3..12 replaced, 0..2 and 13..15 kept: 010 1011010011 010
  EXPECT_EQ(imageRow(image_, 0)[0], 0x56);
  EXPECT_EQ(imageRow(image_, 0)[1], 0x9A);
  EXPECT_EQ(image_.palette[0].rgbRed, 255);
  EXPECT_EQ(image_.palette[1].rgbRed, 0);
  EXPECT_EQ(image_.colors, 2);
  EXPECT_EQ(image_.imageType & 1, 0u);
}

TEST_F(BmpReader, SixteenAndThirtyTwoBits) {
  // Little-endian masks: red 0xF800, green 0x07E0, blue 0x001F. The 555 set uses red 0x7C00 and
  // green 0x03E0.
  const Bytes masks565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
  const Bytes masks555 = {0x00, 0x7C, 0, 0, 0xE0, 0x03, 0, 0, 0x1F, 0, 0, 0};
  // Pixels 0xF81F and 0x07E0 (then 2 padding bytes).
  const Bytes pixels16 = {0x1F, 0xF8, 0xE0, 0x07, 0, 0};
  struct Case {
    const char* what;
    uint32_t compression;
    Bytes masks;
    uint8_t expected[6];  // blue, green, red of both pixels
  };
  const Case cases[] = {
      // 5-6-5: red 31 green 0 blue 31; red 0 green 63 blue 0
      {"565", 3, masks565, {255, 0, 255, 0, 255, 0}},
      // 5-5-5: 0xF81F is red 30 (0x3E & 31) green 0 blue 31; 0x07E0 is red 1 green 31 blue 0
      {"555 masks", 3, masks555, {255, 0, 247, 0, 255, 8}},
      {"555 plain", 0, {}, {255, 0, 247, 0, 255, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpRecipe s;
    s.width = 2;
    s.height = 1;
    s.bitCount = 16;
    s.compression = c.compression;
    s.extra = c.masks;
    s.pixels = pixels16;
    ASSERT_EQ(load(makeBmp(s), 2, 1, 24), 0);
    EXPECT_EQ(std::memcmp(imageRow(image_, 0), c.expected, 6), 0);
    // A true-colour target keeps no palette, so the colour count is 0.
    EXPECT_EQ(image_.colors, 0);
  }

  BmpRecipe plain;
  plain.width = 2;
  plain.height = 1;
  plain.bitCount = 32;
  plain.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(load(makeBmp(plain), 2, 1, 24), 0);
  // Bytes 1, 2, 3 are taken as blue, green, red, and the fourth byte of each 32-bit pixel is
  // dropped.
  const uint8_t dropped[6] = {1, 2, 3, 5, 6, 7};
  EXPECT_EQ(std::memcmp(imageRow(image_, 0), dropped, 6), 0);

  BmpRecipe fields = plain;  // red in the low byte, blue in the third
  fields.compression = 3;
  // Masks red 0x000000FF, green 0x0000FF00, blue 0x00FF0000. Stored bytes 1, 2, 3 therefore read
  // as red 1, green 2, blue 3, and are written out as 3, 2, 1.
  fields.extra = {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0};
  ASSERT_EQ(load(makeBmp(fields), 2, 1, 24), 0);
  const uint8_t swapped[6] = {3, 2, 1, 7, 6, 5};
  EXPECT_EQ(std::memcmp(imageRow(image_, 0), swapped, 6), 0);
}

TEST_F(BmpReader, TopDownAndOs2Files) {
  BmpRecipe s;
  s.width = 1;
  s.height = -2;  // first stored row is the top
  s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  ASSERT_EQ(load(makeBmp(s), 1, 2, 24), 0);
  EXPECT_EQ(imageRow(image_, 0)[0], 1);
  EXPECT_EQ(imageRow(image_, 1)[0], 4);
  ASSERT_EQ(load(makeBmp(s), 1, 1, 24), 0);  // a shorter target keeps the top row
  EXPECT_EQ(imageRow(image_, 0)[0], 1);

  BmpRecipe os2;
  os2.infoSize = 12;
  os2.width = 2;
  os2.height = 1;
  os2.bitCount = 8;
  os2.clrUsed = 0;
  Bytes palette;
  // OS/2 entries are 3 bytes with no fourth byte. Entry i is blue i, green 0, red 255 minus i, so
  // entry 3 is blue 3, red 252.
  for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), 0, uint8_t(255 - i)});
  os2.palette = palette;
  os2.pixels = {3, 200, 0, 0};
  ASSERT_EQ(load(makeBmp(os2), 2, 1, 8), 0);
  EXPECT_EQ(image_.colors, 256);
  EXPECT_EQ(image_.palette[3].rgbBlue, 3);
  EXPECT_EQ(image_.palette[3].rgbRed, 252);
  EXPECT_EQ(imageRow(image_, 0)[1], 200);
}

TEST_F(BmpReader, RunLengthData) {
  BmpRecipe rle8;
  rle8.width = 6;
  rle8.height = 2;
  rle8.bitCount = 8;
  rle8.compression = 1;
  rle8.clrUsed = 16;
  rle8.palette = Bytes(64, 0);
  // Bottom row: run of 3 x 7, absolute 9 8 7 (padded); EOL. Top row: run 6 x 1; EOB.
  rle8.pixels = {3, 7, 0, 3, 9, 8, 7, 0, 0, 0, 6, 1, 0, 1};
  ASSERT_EQ(load(makeBmp(rle8), 6, 2, 8), 0);
  const uint8_t bottom[6] = {7, 7, 7, 9, 8, 7}, top[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_EQ(std::memcmp(imageRow(image_, 1), bottom, 6), 0);
  EXPECT_EQ(std::memcmp(imageRow(image_, 0), top, 6), 0);
  EXPECT_EQ(image_.colors, 16);

  BmpRecipe rle4 = rle8;
  rle4.bitCount = 4;
  rle4.compression = 2;
  // Bottom row: run of 5 alternating 1,2; run of 1 x 3; EOL.
  // Top row: absolute 6 pixels 4 5 6 7 8 9 (3 bytes + pad); EOB.
  rle4.pixels = {5, 0x12, 1, 0x30, 0, 0, 0, 6, 0x45, 0x67, 0x89, 0, 0, 1};
  ASSERT_EQ(load(makeBmp(rle4), 6, 2, 8), 0);
  const uint8_t bottom4[6] = {1, 2, 1, 2, 1, 3}, top4[6] = {4, 5, 6, 7, 8, 9};
  EXPECT_EQ(std::memcmp(imageRow(image_, 1), bottom4, 6), 0);
  EXPECT_EQ(std::memcmp(imageRow(image_, 0), top4, 6), 0);

  struct Case {
    const char* what;
    Bytes data;
  };
  const Case broken[] = {
      {"position jump", {0, 2, 1, 1, 0, 1}},
      // Rows of 6 pixels are padded to 8: runs may reach 8, not 9.
      {"encoded run past the padded row", {9, 1, 0, 1}},
      {"absolute run past the padded row", {4, 1, 0, 5, 1, 2, 3, 4, 5, 0}},
      {"ends before the last row", {6, 1, 0, 0}},
      {"ends inside an absolute run", {0, 4, 1, 2}},
  };
  for (const Case& c : broken) {
    SCOPED_TRACE(c.what);
    BmpRecipe s = rle8;
    s.pixels = c.data;
    EXPECT_EQ(load(makeBmp(s), 6, 2, 8), -9);
  }
  // A run into the padding (as ImageMagick writes) is accepted and its extra pixels dropped.
  BmpRecipe padded = rle8;
  // The run of 8 fills the 6 pixels plus the 2 padding places. Only its first 6 are kept.
  padded.pixels = {8, 5, 0, 0, 6, 2, 0, 1};
  ASSERT_EQ(load(makeBmp(padded), 6, 2, 8), 0);
  EXPECT_EQ(imageRow(image_, 1)[5], 5);
  EXPECT_EQ(imageRow(image_, 0)[0], 2);

  BmpRecipe topDown = rle8;
  topDown.height = -2;
  // Run-length data with a negative height is refused.
  EXPECT_EQ(load(makeBmp(topDown), 6, 2, 8), -9);
}

TEST_F(BmpReader, RefusedPairsDepthsAndShortData) {
  BmpRecipe s;
  s.width = 2;
  s.height = 2;
  s.bitCount = 8;
  s.palette = Bytes(1024, 0);
  s.pixels = Bytes(8, 0);
  struct Case {
    const char* what;
    uint16_t bits;
    uint32_t compression;
    int32_t targetBits;
    size_t pixelBytes;
    int32_t code;
  };
  const Case cases[] = {
      {"8 bits, compression 2", 8, 2, 8, 8, -9},
      {"4 bits, compression 1", 4, 1, 8, 8, -9},
      {"2 bits", 2, 0, 8, 8, -26},
      {"32 bits, compression 1", 32, 1, 24, 16, -9},
      {"24 bits into 8", 24, 0, 8, 16, -26},
      {"8 bits into 24", 8, 0, 24, 8, -26},
      {"1 bit into 8", 1, 0, 8, 8, -26},
      {"pixels cut short", 8, 0, 8, 7, -9},
      {"24 bits, compression 2 copied", 24, 2, 24, 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpRecipe f = s;
    f.bitCount = c.bits;
    f.compression = c.compression;
    f.pixels = Bytes(c.pixelBytes, 0);
    EXPECT_EQ(load(makeBmp(f), 2, 2, c.targetBits), c.code);
  }

  // Palette shorter than biClrUsed says, and beyond the end of the file.
  BmpRecipe cut = s;
  cut.clrUsed = 200;
  cut.palette = Bytes(16, 0);
  // Pixel data starts right after the 16 palette bytes. The file ends long before the 800 bytes
  // that 200 entries would need.
  cut.offBits = 14 + 40 + 16;
  cut.pixels = Bytes(8, 0);
  EXPECT_EQ(load(makeBmp(cut), 2, 2, 8), -9);
  // More entries than a 1-bit target holds: only its two are written.
  BmpRecipe many;
  many.width = 8;
  many.height = 1;
  many.bitCount = 1;
  many.clrUsed = 1000;
  many.palette = Bytes(4000, 0x77);
  many.pixels = {0xFF, 0, 0, 0};
  ASSERT_EQ(load(makeBmp(many), 8, 1, 1), 0);
  EXPECT_EQ(image_.colors, 2);
  // An absurd width with a tiny file.
  BmpRecipe wide = s;
  wide.bitCount = 24;
  wide.palette.clear();
  wide.width = 0x7FFFFFFF;
  wide.height = 0x7FFFFFFF;
  // Only the header claims this size; the file holds no pixel data for it, and the load fails.
  EXPECT_EQ(load(makeBmp(wide), 2, 2, 24), -9);

  // The target's own checks come first.
  ImageDesc sixteen{};
  ASSERT_EQ(allocImage(&sixteen, 2, 2, 16), 0);
  EXPECT_EQ(loadBmp(save(makeBmp(s)).c_str(), &sixteen), -26);
  freeImage(&sixteen);
  ImageDesc empty{};
  EXPECT_EQ(loadBmp(save(makeBmp(s)).c_str(), &empty), -42);
  ImageDesc target{};
  ASSERT_EQ(allocImage(&target, 2, 2, 8), 0);
  target.endY = 2;  // below the picture
  EXPECT_EQ(loadBmp(save(makeBmp(s)).c_str(), &target), -1);
  target.endY = 1;
  target.header->biCompression = 1;
  EXPECT_EQ(loadBmp(save(makeBmp(s)).c_str(), &target), -12);
  freeImage(&target);
}

}  // namespace
