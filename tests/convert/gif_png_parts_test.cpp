// The pieces under the GIF and PNG writers: CRC-32, row filters and their choice, the GIF
// interlace order, Adam7 extents and the LZW byte stream of tiny pictures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/crc32.h"
#include "imaging/gif_lzw.h"
#include "imaging/gif_rows.h"
#include "imaging/png_adam7.h"
#include "imaging/png_filter.h"

namespace {

TEST(Crc32, KnownValues) {
  struct Case {
    const char* text;
    uint32_t crc;
  } cases[] = {
      {"", 0x00000000u},
      {"123456789", 0xCBF43926u},  // the published check value of this CRC
      {"IEND", 0xAE426082u},       // every PNG file ends with it
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const uint8_t*>(c.text);
    EXPECT_EQ(crc32Update(0, p, std::strlen(c.text)), c.crc) << c.text;
  }
  // Chained over pieces of every length it gives the same sum as in one go.
  const auto* text = reinterpret_cast<const uint8_t*>(cases[3].text);
  for (size_t split = 0; split <= 43; ++split) {
    EXPECT_EQ(crc32Update(crc32Update(0, text, split), text + split, 43 - split), 0x414FA339u);
  }
}

TEST(PngFilter, EachFilterOnAHandWorkedRow) {
  // bpp 1, row 0A 14 19 under 0A 0A 0A.
  const uint8_t row[] = {0x0A, 0x14, 0x19};
  const uint8_t above[] = {0x0A, 0x0A, 0x0A};
  struct Case {
    PngFilter filter;
    std::vector<uint8_t> out;
  } cases[] = {
      {kPngFilterNone, {0x0A, 0x14, 0x19}},  {kPngFilterSub, {0x0A, 0x0A, 0x05}},
      {kPngFilterUp, {0x00, 0x0A, 0x0F}},    {kPngFilterAverage, {0x05, 0x0A, 0x0A}},
      {kPngFilterPaeth, {0x00, 0x0A, 0x05}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(3);
    pngFilterRow(c.filter, row, above, 3, 1, out.data());
    EXPECT_EQ(out, c.out) << "filter " << int(c.filter);
  }
}

TEST(PngFilter, ByteDistanceThreeLooksOnePixelBack) {
  // Two RGB pixels 10 20 30, 15 25 40 over zeros: Sub subtracts the pixel to the left,
  // Average half of it, Paeth picks it.
  const uint8_t row[] = {10, 20, 30, 15, 25, 40};
  const uint8_t zeros[6] = {};
  uint8_t out[6];
  pngFilterRow(kPngFilterSub, row, zeros, 6, 3, out);
  EXPECT_THAT(out, testing::ElementsAre(10, 20, 30, 5, 5, 10));
  pngFilterRow(kPngFilterAverage, row, zeros, 6, 3, out);
  EXPECT_THAT(out, testing::ElementsAre(10, 20, 30, 10, 15, 25));
  pngFilterRow(kPngFilterPaeth, row, zeros, 6, 3, out);
  EXPECT_THAT(out, testing::ElementsAre(10, 20, 30, 5, 5, 10));
}

TEST(PngFilter, CostCountsSignedMagnitudes) {
  const uint8_t bytes[] = {0, 1, 127, 128, 129, 255};
  EXPECT_EQ(pngFilterCost(bytes, 6), 0u + 1 + 127 + 128 + 127 + 1);
}

TEST(PngFilter, AdaptiveChoiceAndTies) {
  const uint32_t width = 5;
  std::vector<uint8_t> white(3 * width, 255), black(3 * width, 0), zeros(3 * width, 0);
  std::vector<uint8_t> scratch(5 * (3 * width + 1));
  struct Case {
    const char* name;
    const std::vector<uint8_t>& row;
    const std::vector<uint8_t>& above;
    PngFilter expected;
  } cases[] = {
      // Sub and Paeth both cost 3, None and Up 3 * width: the lower type wins.
      {"first white row", white, zeros, kPngFilterSub},
      // Up and Paeth cost 0.
      {"white under white", white, white, kPngFilterUp},
      // Everything costs 0.
      {"black row", black, zeros, kPngFilterNone},
      // None costs 0 again: ties go to None.
      {"black under white", black, white, kPngFilterNone},
  };
  for (const Case& c : cases) {
    const PngFilter f = pngChooseFilter(c.row.data(), c.above.data(), 3 * width, 3, scratch.data());
    EXPECT_EQ(f, c.expected) << c.name;
    // The winner's scan line starts with its type byte.
    EXPECT_EQ(scratch[size_t(f) * (3 * width + 1)], uint8_t(f)) << c.name;
  }
}

TEST(GifRows, InterlacedOrder) {
  struct Case {
    uint32_t height;
    std::vector<uint32_t> rows;
  } cases[] = {
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {5, {0, 4, 2, 1, 3}},
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
      {12, {0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9, 11}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> rows;
    for (uint32_t k = 0; k < c.height; ++k) rows.push_back(gifSourceRow(k, c.height, true));
    EXPECT_EQ(rows, c.rows) << "height " << c.height;
    EXPECT_EQ(gifSourceRow(c.height - 1, c.height, false), c.height - 1);
  }
}

TEST(PngAdam7, PassExtents) {
  // Columns of each pass for widths 1, 5 and 9 (rows use the same rule with the y values).
  struct Case {
    uint32_t size;
    uint32_t columns[7];
  } cases[] = {
      {1, {1, 0, 1, 0, 1, 0, 1}},
      {5, {1, 1, 2, 1, 3, 2, 5}},
      {9, {2, 1, 3, 2, 5, 4, 9}},
  };
  for (const Case& c : cases) {
    for (int p = 0; p < 7; ++p) {
      EXPECT_EQ(pngPassExtent(c.size, kAdam7Passes[p].xStart, kAdam7Passes[p].xStep), c.columns[p])
          << "size " << c.size << " pass " << p + 1;
    }
  }
}

// LZW output gathered in memory.
struct Collected {
  std::vector<uint8_t> bytes;
};

uint32_t collect(CodecIo* io, const void* data, uint32_t size) {
  auto* sink = static_cast<Collected*>(io->context);
  const auto* p = static_cast<const uint8_t*>(data);
  sink->bytes.insert(sink->bytes.end(), p, p + size);
  return size;
}

std::vector<uint8_t> encode(int codeSize, const std::vector<uint8_t>& pixels) {
  Collected sink;
  CodecIo io{};
  io.write = collect;
  io.context = &sink;
  std::vector<uint8_t> work(GifLzwEncoder::kWorkBytes);
  GifLzwEncoder encoder;
  encoder.begin(codeSize, work.data(), &io);
  EXPECT_EQ(encoder.put(pixels.data(), uint32_t(pixels.size())), 0);
  EXPECT_EQ(encoder.finish(), 0);
  return sink.bytes;
}

TEST(GifLzw, TinyStreamsByHand) {
  struct Case {
    const char* name;
    int codeSize;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> bytes;  // sub-blocks and terminator
  } cases[] = {
      // clear 4, 0, end 5 at 3 bits, least significant bit first -> 0x44 0x01
      {"1x1 black", 2, {0}, {0x02, 0x44, 0x01, 0x00}},
      // clear 4, 1, 0, end 5
      {"two pixels 1 0", 2, {1, 0}, {0x02, 0x0C, 0x0A, 0x00}},
      // clear 4, 1, 6 (= 1 1), end 5; the width stays 3 until the decoder's table reaches 8
      {"three ones", 2, {1, 1, 1}, {0x02, 0x8C, 0x0B, 0x00}},
      // code size 8: clear 256 and end 257 at 9 bits around pixel 0x41
      {"one byte at code size 8", 8, {0x41}, {0x04, 0x00, 0x83, 0x04, 0x04, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(encode(c.codeSize, c.pixels), c.bytes) << c.name;
}

}  // namespace
