#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/colour_tables.h"
#include "imaging/convert_capture.h"
#include "imaging/raw_capture.h"

namespace {

struct Bgr {
  uint8_t b, g, r;
};

// A raw capture whose picture rows (top first) are given.
class Raw {
 public:
  Raw(int32_t width, const std::vector<std::vector<Bgr>>& rows) {
    EXPECT_EQ(AllocRawCapture(&raw_, width, static_cast<int32_t>(rows.size())), 0);
    for (size_t y = 0; y < rows.size(); ++y) {
      for (size_t x = 0; x < rows[y].size(); ++x) {
        uint8_t* p = raw_.pixels + ((rows.size() - 1 - y) * width + x) * 4;
        p[0] = rows[y][x].b;
        p[1] = rows[y][x].g;
        p[2] = rows[y][x].r;
        p[3] = static_cast<uint8_t>(0xE0 + x * 5);  // the fourth byte is ignored
      }
    }
  }
  ~Raw() { FreeRawCapture(&raw_); }
  const RawCapture* get() const { return &raw_; }

 private:
  RawCapture raw_{};
};

// Stored row y (0 = top) of a working picture.
const uint8_t* dibRow(const CaptureDib& dib, int32_t y) {
  const uint32_t rowBytes = ((dib.header->biWidth * dib.header->biBitCount + 31) / 32) * 4;
  return dib.pixels + (dib.header->biHeight - 1 - y) * rowBytes;
}

struct PixelCase {
  Bgr pixel;
  int32_t mode;
  uint32_t value;  // bit, index or packed 24-bit b | g << 8 | r << 16
};

uint32_t firstPixel(const CaptureDib& dib) {
  const uint8_t* p = dibRow(dib, 0);
  switch (dib.header->biBitCount) {
    case 1:
      return p[0] >> 7;
    case 4:
      return p[0] >> 4;
    case 8:
      return p[0];
    default:
      return p[0] | (p[1] << 8) | (p[2] << 16);
  }
}

const PixelCase kPixelCases[] = {
    // L = B + 5G + 2R against 1016.
    {{127, 127, 127}, 1, 0},
    {{128, 128, 128}, 1, 1},
    {{127, 127, 127}, 2, 1},
    {{128, 128, 128}, 2, 0},
    {{0, 204, 0}, 1, 1},
    {{0, 203, 0}, 1, 0},
    {{255, 0, 0}, 1, 0},
    {{0, 0, 255}, 2, 1},
    {{255, 255, 255}, 1, 1},
    // L / 8: weights 1/8 blue, 5/8 green, 2/8 red, truncated.
    {{0, 0, 255}, 3, 63},
    {{0, 255, 0}, 3, 159},
    {{255, 0, 0}, 3, 31},
    {{255, 255, 255}, 3, 255},
    {{7, 0, 0}, 3, 0},
    {{1, 1, 1}, 3, 1},
    {{0, 0, 3}, 3, 0},
    // 16 colours: (v + 16) / 32; red 79 lands on grid 64, equally far from black and from
    // red 128: the lower index (black) wins; red 80 lands on 96, nearer red 128 (entry 4).
    {{0, 0, 79}, 4, 0},
    {{0, 0, 80}, 4, 4},
    {{0, 0, 16}, 4, 0},
    {{255, 255, 255}, 4, 15},
    {{255, 0, 0}, 4, 9},
    {{0, 0, 255}, 4, 12},
    {{192, 192, 192}, 4, 7},
    {{128, 128, 128}, 4, 8},
    // 256 colours: (v + 8) / 16; red 7 rounds to black, red 8 to grid 16 whose nearest
    // entry is 10 (4, 4, 4).
    {{0, 0, 7}, 5, 0},
    {{0, 0, 8}, 5, 10},
    {{128, 0, 0}, 5, 1},
    {{255, 255, 255}, 5, 255},
    {{0, 0, 255}, 5, 252},
    {{166, 202, 240}, 5, 9},
    // True colour: copied.
    {{1, 2, 3}, 6, 0x030201},
};

TEST(ConvertCapture, PixelRules) {
  for (const PixelCase& c : kPixelCases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " b" << int(c.pixel.b) << " g"
                                    << int(c.pixel.g) << " r" << int(c.pixel.r));
    Raw raw(1, {{c.pixel}});
    CaptureDib dib{};
    ASSERT_EQ(ConvertCapture(raw.get(), &dib, 0, 0, 1, 1, c.mode), 0);
    EXPECT_EQ(firstPixel(dib), c.value);
    FreeCaptureDib(&dib);
  }
}

// The same hand-worked pixels in long rows (the wide-row paths take 8 or 16 pixels at once):
// pixel x of a row in mode m is the case (x * 7) % n among the n cases of that mode.
TEST(ConvertCapture, PixelRulesInLongRows) {
  for (int32_t mode = 1; mode <= 6; ++mode) {
    SCOPED_TRACE(mode);
    std::vector<PixelCase> modeCases;
    for (const PixelCase& c : kPixelCases) {
      if (c.mode == mode) modeCases.push_back(c);
    }
    const int32_t width = 53;
    std::vector<Bgr> row;
    for (int32_t x = 0; x < width; ++x) row.push_back(modeCases[(x * 7) % modeCases.size()].pixel);
    // A second row of one colour: flat areas take a shortcut.
    const std::vector<Bgr> flat(width, modeCases.back().pixel);
    Raw raw(width, {row, flat, row});
    CaptureDib dib{};
    ASSERT_EQ(ConvertCapture(raw.get(), &dib, 0, 0, width, 3, mode), 0);
    const uint8_t* p = dibRow(dib, 2);
    auto valueAt = [&](const uint8_t* p, int32_t x) -> uint32_t {
      switch (dib.header->biBitCount) {
        case 1:
          return (p[x / 8] >> (7 - x % 8)) & 1;
        case 4:
          return (p[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15;
        case 8:
          return p[x];
        default:
          return p[x * 3] | (p[x * 3 + 1] << 8) | (p[x * 3 + 2] << 16);
      }
    };
    for (int32_t x = 0; x < width; ++x) {
      EXPECT_EQ(valueAt(dibRow(dib, 1), x), modeCases.back().value) << "flat x " << x;
    }
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t value = valueAt(p, x);
      EXPECT_EQ(value, modeCases[(x * 7) % modeCases.size()].value) << "x " << x;
    }
    FreeCaptureDib(&dib);
  }
}

TEST(ConvertCapture, PackingRowOrderAndRectangle) {
  const Bgr k{0, 0, 0}, w{255, 255, 255}, r{0, 0, 255}, g{0, 255, 0};
  // 10 x 3; the rectangle (1, 1) 9 x 2 is the bottom two rows without the first column.
  Raw raw(10, {{g, g, g, g, g, g, g, g, g, g},
               {k, w, k, w, w, k, k, k, w, w},
               {k, r, g, w, k, k, k, k, k, w}});
  CaptureDib dib{};
  ASSERT_EQ(ConvertCapture(raw.get(), &dib, 1, 1, 9, 2, 1), 0);
  EXPECT_EQ(dib.header->biWidth, 9);
  EXPECT_EQ(dib.header->biHeight, 2);
  EXPECT_EQ(dib.header->biBitCount, 1);
  EXPECT_EQ(dib.header->biSizeImage, 8u);
  // w k w w k k k w w -> 1011 0001, 1 then zero padding
  EXPECT_EQ(dibRow(dib, 0)[0], 0xB1);
  EXPECT_EQ(dibRow(dib, 0)[1], 0x80);
  // r g w k k k k k w: red L 510 black, green L 1275 white -> 0110 0000, 1
  EXPECT_EQ(dibRow(dib, 1)[0], 0x60);
  EXPECT_EQ(dibRow(dib, 1)[1], 0x80);
  EXPECT_EQ(dibRow(dib, 0)[2], 0);  // padding stays zero

  // Three pixels at 4 bits: high nibble first, last byte half filled.
  ASSERT_EQ(ConvertCapture(raw.get(), &dib, 1, 2, 3, 1, 4), 0);
  EXPECT_EQ(dibRow(dib, 0)[0], 0xCA);  // red 12, green 10
  EXPECT_EQ(dibRow(dib, 0)[1], 0xF0);  // white 15
  // True colour rows keep blue, green, red order.
  ASSERT_EQ(ConvertCapture(raw.get(), &dib, 0, 2, 2, 1, 6), 0);
  const uint8_t expected[6] = {0, 0, 0, 0, 0, 255};
  EXPECT_EQ(std::memcmp(dibRow(dib, 0), expected, 6), 0);
  EXPECT_EQ(dibRow(dib, 0)[6], 0);
  FreeCaptureDib(&dib);
}

TEST(ConvertCapture, PalettesAndHeader) {
  Raw raw(2, {{{0, 0, 0}, {0, 0, 0}}});
  struct Case {
    int32_t mode, bits, entries;
  };
  for (const Case c : {Case{1, 1, 2}, Case{2, 1, 2}, Case{3, 8, 256}, Case{4, 4, 16},
                       Case{5, 8, 256}, Case{6, 24, 0}}) {
    SCOPED_TRACE(c.mode);
    CaptureDib dib{};
    ASSERT_EQ(ConvertCapture(raw.get(), &dib, 0, 0, 2, 1, c.mode), 0);
    EXPECT_EQ(dib.header->biSize, 40u);
    EXPECT_EQ(dib.header->biBitCount, c.bits);
    EXPECT_EQ(dib.header->biPlanes, 1);
    EXPECT_EQ(dib.header->biClrUsed, 0u);
    EXPECT_EQ(dib.header->biCompression, 0u);
    EXPECT_EQ(captureDibPaletteBytes(c.bits), static_cast<uint32_t>(c.entries) * 4);
    const RgbQuad* p = captureDibPalette(&dib);
    if (c.mode <= 2) {
      EXPECT_EQ(p[0].rgbRed + p[0].rgbGreen + p[0].rgbBlue, 0);
      EXPECT_EQ(p[1].rgbRed + p[1].rgbGreen + p[1].rgbBlue, 765);
    } else if (c.mode == 3) {
      EXPECT_EQ(p[77].rgbRed, 77);
      EXPECT_EQ(p[77].rgbBlue, 77);
    } else if (c.mode == 4) {
      // Entry 1 is blue 128 (entries are blue, green, red), entry 8 grey 128.
      EXPECT_EQ(p[1].rgbBlue, 128);
      EXPECT_EQ(p[1].rgbRed, 0);
      EXPECT_EQ(p[8].rgbGreen, 128);
      EXPECT_EQ(p[14].rgbBlue, 0);
      EXPECT_EQ(p[14].rgbRed, 255);
    } else if (c.mode == 5) {
      EXPECT_EQ(p[9].rgbBlue, 166);
      EXPECT_EQ(p[9].rgbRed, 240);
      EXPECT_EQ(p[151].rgbGreen, 204);  // 102 204 102, the entry out of row
      EXPECT_EQ(p[233].rgbBlue, 165);
      EXPECT_EQ(p[233].rgbRed, 33);
      EXPECT_EQ(p[246].rgbRed, 240);
    } else {
      EXPECT_EQ(p, nullptr);
    }
    FreeCaptureDib(&dib);
  }
}

TEST(ConvertCapture, RefusesWhatItCannotConvert) {
  Raw raw(4, {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
  CaptureDib dib{};
  ASSERT_EQ(ConvertCapture(raw.get(), &dib, 0, 0, 4, 1, 6), 0);
  BitmapInfoHeader* kept = dib.header;
  EXPECT_EQ(ConvertCapture(raw.get(), &dib, 1, 0, 4, 1, 6), -1);  // past the right edge
  EXPECT_EQ(ConvertCapture(raw.get(), &dib, 0, 1, 1, 1, 6), -1);  // below the bottom
  EXPECT_EQ(ConvertCapture(raw.get(), &dib, 0, 0, 1, 1, 0), -1);  // unresolved mode
  EXPECT_EQ(ConvertCapture(raw.get(), &dib, 0, 0, 1, 1, 7), -1);
  EXPECT_EQ(dib.header, kept);  // the previous picture stays
  FreeCaptureDib(&dib);
}

TEST(ColourTables, PalettesAreDistinctAndTablesUseThem) {
  for (int i = 0; i < 256; ++i) {
    for (int j = i + 1; j < 256; ++j) {
      ASSERT_FALSE(std::memcmp(&kPalette256[i], &kPalette256[j], 4) == 0) << i << " " << j;
    }
  }
  // Grid points that are palette colours map to themselves.
  EXPECT_EQ(nearestTable16()[(4 * 9 + 4) * 9 + 4], 8);     // 128 grey
  EXPECT_EQ(nearestTable16()[(8 * 9 + 0) * 9 + 8], 13);    // magenta (256, 0, 256)
  EXPECT_EQ(nearestTable16()[(2 * 9 + 0) * 9 + 0], 0);     // the tie of red 64
  EXPECT_EQ(nearestTable256()[(0 * 17 + 0) * 17 + 8], 1);  // blue 128
}

TEST(RawCapture, RecordAndModeTable) {
  RawCapture raw{};
  ASSERT_EQ(AllocRawCapture(&raw, 3, 2), 0);
  EXPECT_EQ(raw.header.biSize, 40u);
  EXPECT_EQ(raw.header.biWidth, 3);
  EXPECT_EQ(raw.header.biHeight, 2);
  EXPECT_EQ(raw.header.biBitCount, 32);
  EXPECT_EQ(raw.header.biSizeImage, 24u);
  AcceptWholeArea(&raw, 5);
  EXPECT_EQ(raw.cropX, 0);
  EXPECT_EQ(raw.cropY, 0);
  EXPECT_EQ(raw.cropWidth, 3);
  EXPECT_EQ(raw.cropHeight, 2);
  EXPECT_EQ(raw.colourMode, 5);
  FreeRawCapture(&raw);
  EXPECT_EQ(raw.pixels, nullptr);
  EXPECT_EQ(AllocRawCapture(&raw, 0, 2), -1);
  EXPECT_EQ(AllocRawCapture(&raw, 70000, 2), -1);

  const int32_t bits[7] = {0, 1, 1, 8, 4, 8, 24};
  // GBK bytes of the names.
  const char* names[7] = {"\xD4\xAD\xCA\xBC\xD1\xD5\xC9\xAB\xC4\xA3\xCA\xBD",
                          "\xBA\xDA\xBA\xCD\xB0\xD7 (1 \xCE\xBB)",
                          "\xBA\xDA\xB0\xD7\xB7\xAD\xD7\xAA (1 \xCE\xBB)",
                          "\xBB\xD2\xB6\xC8 (256 \xBD\xD7, 8 \xCE\xBB)",
                          "16 \xC9\xAB (4 \xCE\xBB)",
                          "256 \xC9\xAB (8 \xCE\xBB)",
                          "\xD5\xE6\xB2\xCA\xC9\xAB (24 \xCE\xBB)"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(kColourModeTable[i].bitsPerPixel, bits[i]);
    EXPECT_STREQ(kColourModeTable[i].name, names[i]);
  }
  EXPECT_EQ(sizeof(kColourModeTable[0]), 36u);
}

}  // namespace
