// saveGif: file layout, LZW stream structure and refusals. Decoders check the pixels in
// oracle_test.cpp; here the test reads the container and the code stream itself.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/writers.h"
#include "test_pictures.h"
#include "write_limit.h"

namespace {

// Holds the parts of the single-image GIF as parsed. blockSizes lists each data sub-block's
// length, data concatenates their contents, and trailerLast requires a zero-length block and 0x3B
// to end the file exactly.
struct GifFile {
  std::string version;
  uint32_t width = 0, height = 0;
  uint8_t screenFlags = 0;
  std::vector<uint8_t> table;  // red, green, blue
  bool hasControl = false;
  std::vector<uint8_t> control;  // the 4 data bytes of the Graphic Control Extension
  uint8_t imageFlags = 0;
  uint8_t codeSize = 0;
  std::vector<uint32_t> blockSizes;
  std::vector<uint8_t> data;
  bool trailerLast = false;
};

// Reads the one-image layout saveGif writes; fails the test on anything else.
GifFile parseGif(const std::vector<uint8_t>& f) {
  GifFile g;
  size_t p = 0;
  // need(n) is true while n bytes remain from p. u16 reads the little-endian 16-bit fields GIF
  // uses.
  auto need = [&](size_t n) { return p + n <= f.size(); };
  auto u16 = [&](size_t at) { return uint32_t(f[at] | f[at + 1] << 8); };
  if (!need(13)) {
    ADD_FAILURE() << "short file";
    return g;
  }
  g.version.assign(f.begin(), f.begin() + 6);
  g.width = u16(6);
  g.height = u16(8);
  g.screenFlags = f[10];
  p = 13;
  // The table holds 2^(N+1) entries, where N is the flags' low three bits. For example, 0xF7 gives
  // 3 << 8 = 768 bytes and 0xF0 gives 6.
  const size_t tableBytes = 3u << ((g.screenFlags & 7) + 1);
  // The comma expression records the failure and then returns what was parsed so far.
  if (!need(tableBytes)) return ADD_FAILURE() << "short table", g;
  g.table.assign(f.begin() + p, f.begin() + p + tableBytes);
  p += tableBytes;
  // A Graphic Control Extension takes 8 bytes: 0x21, 0xF9, the block size 4, four data bytes and a
  // zero terminator.
  if (need(8) && f[p] == 0x21 && f[p + 1] == 0xF9) {
    EXPECT_EQ(f[p + 2], 4);
    EXPECT_EQ(f[p + 7], 0);
    g.hasControl = true;
    g.control.assign(f.begin() + p + 3, f.begin() + p + 7);
    p += 8;
  }
  // The descriptor is the 0x2C byte and nine field bytes, followed by the LZW code size byte,
  // which makes 11. The image must sit at 0,0 and fill the screen.
  if (!need(11) || f[p] != 0x2C) return ADD_FAILURE() << "no image descriptor", g;
  EXPECT_EQ(u16(p + 1), 0u);
  EXPECT_EQ(u16(p + 3), 0u);
  EXPECT_EQ(u16(p + 5), g.width);
  EXPECT_EQ(u16(p + 7), g.height);
  g.imageFlags = f[p + 9];
  g.codeSize = f[p + 10];
  p += 11;
  // Each sub-block is a length byte followed by that many bytes. The loop stops at the zero-length
  // terminator or at the end of the file.
  while (need(1) && f[p] != 0) {
    const uint32_t n = f[p];
    if (!need(1 + n)) return ADD_FAILURE() << "short sub-block", g;
    g.blockSizes.push_back(n);
    g.data.insert(g.data.end(), f.begin() + p + 1, f.begin() + p + 1 + n);
    p += 1 + n;
  }
  g.trailerLast = need(2) && f[p] == 0 && f[p + 1] == 0x3B && p + 2 == f.size();
  return g;
}

// What a GIF decoder sees in the code stream.
struct CodeStream {
  std::vector<uint8_t> pixels;
  uint32_t maxWidth = 0;
  uint32_t clears = 0;      // clear codes after the first
  uint32_t fullTables = 0;  // times the table reached 4096 entries
  bool clearAfterFull = true;
  bool endSeen = false;
};

// A plain LZW decoder with GIF's rules: width grows when the next free code reaches 2^width.
CodeStream decodeCodes(uint8_t codeSize, const std::vector<uint8_t>& data) {
  CodeStream s;
  // The first 2^codeSize codes are single pixels, and the next two are clear and end. The table
  // therefore starts with clear + 2 entries.
  const uint32_t clear = 1u << codeSize, end = clear + 1;
  std::vector<std::vector<uint8_t>> table;
  uint32_t width = codeSize + 1;
  size_t bitPos = 0;
  bool first = true;
  std::vector<uint8_t> previous;
  bool expectClear = false;
  auto reset = [&] {
    table.assign(clear + 2, {});
    for (uint32_t i = 0; i < clear; ++i) table[i] = {uint8_t(i)};
    width = codeSize + 1;
    first = true;
  };
  reset();
  // Bits are taken least significant first across bytes. Decoding stops when fewer bits remain
  // than a code needs, which leaves endSeen false.
  while (bitPos + width <= data.size() * 8) {
    uint32_t code = 0;
    for (uint32_t i = 0; i < width; ++i, ++bitPos) {
      code |= uint32_t((data[bitPos >> 3] >> (bitPos & 7)) & 1) << i;
    }
    if (width > s.maxWidth) s.maxWidth = width;
    if (expectClear && code != clear) s.clearAfterFull = false;
    expectClear = false;
    if (code == clear) {
      // A clear read as the very first code leaves bitPos equal to its width, so only later clears
      // are counted.
      if (bitPos > width) ++s.clears;
      reset();
      continue;
    }
    if (code == end) {
      s.endSeen = true;
      break;
    }
    std::vector<uint8_t> entry;
    if (code < table.size()) {
      entry = table[code];
    } else if (code == table.size() && !first) {
      entry = previous;
      entry.push_back(previous[0]);
    } else {
      ADD_FAILURE() << "code " << code << " beyond the table";
      break;
    }
    // The first code after a clear only emits pixels; each later code adds previous + first pixel
    // of the current entry.
    if (!first) {
      std::vector<uint8_t> added = previous;
      added.push_back(entry[0]);
      table.push_back(added);
    }
    first = false;
    s.pixels.insert(s.pixels.end(), entry.begin(), entry.end());
    previous = entry;
    // With the entry the next code adds, the table is full: a clear must come next.
    if (table.size() + 1 == 4096) {
      ++s.fullTables;
      expectClear = true;
    }
    // For example, at code size 2 the table starts at 6 entries and width 3. The width becomes 4
    // once two codes have pushed the table to 8. The width never exceeds 12.
    if (table.size() >= (1u << width) && width < 12) ++width;
  }
  return s;
}

// This is a 2×1 picture at 1 bit, and 0x80 sets the first pixel only. The expected file has a
// two-entry table (flags 0xF0, black then white) and code size 2. Codes 4, 1, 0, 5 at 3 bits,
// least significant first, pack into 0x0C 0x0A.
TEST(SaveGif, TwoPixelFileByteForByte) {
  const std::string dir = scratchFolder("gif_bytes");
  ImageDesc image{};
  allocImage(&image, 2, 1, 1);
  image.bits[0] = 0x80;  // pixels 1 0
  const std::string path = dir + "a.gif";
  ASSERT_EQ(saveGif(path.c_str(), &image, 0, 0), 0);
  const std::vector<uint8_t> expected = {
      'G',  'I', 'F',  '8',  '7', 'a', 2, 0, 1, 0, 0xF0, 0, 0,  // header, screen
      0,    0,   0,    255,  255, 255,                          // table
      0x2C, 0,   0,    0,    0,   2,   0, 1, 0, 0,              // image descriptor
      2,    2,   0x0C, 0x0A, 0,   0x3B};                        // data, trailer
  EXPECT_EQ(readFile(path), expected);
  freeImage(&image);
}

// As the cases show, flag 1 sets interlacing (image flag 0x40). Flag 2 adds the control extension
// and makes the file GIF89a. Flag 4 on a 16-colour picture shrinks the table to 16 entries (0xF3)
// and the code size to 4; otherwise the table has 256 entries and the code size is 8.
TEST(SaveGif, HeaderFieldsPerPictureAndFlags) {
  const std::string dir = scratchFolder("gif_fields");
  struct Case {
    const char* name;
    PictureKind kind;
    int32_t flags;
    int32_t transparent;
    const char* version;
    uint8_t screenFlags;
    uint8_t imageFlags;
    uint8_t codeSize;
  } cases[] = {
      {"1 bit", PictureKind::kBlackWhite, 0, 0, "GIF87a", 0xF0, 0x00, 2},
      {"1 bit interlaced", PictureKind::kBlackWhite, 1, 0, "GIF87a", 0xF0, 0x40, 2},
      {"256 colours", PictureKind::kColours256, 0, 9, "GIF87a", 0xF7, 0x00, 8},
      {"grey, transparent 200", PictureKind::kGrey, 2, 200, "GIF89a", 0xF7, 0x00, 8},
      {"16 colours, flag 4", PictureKind::kColours16, 4, 0, "GIF87a", 0xF3, 0x00, 4},
      {"16 colours, all flags", PictureKind::kColours16, 7, 15, "GIF89a", 0xF3, 0x40, 4},
  };
  for (const Case& c : cases) {
    ImageDesc image{};
    makePicture({c.name, c.kind, 11, 6}, &image);
    const std::string path = dir + "f.gif";
    ASSERT_EQ(saveGif(path.c_str(), &image, c.flags, c.transparent), 0) << c.name;
    const GifFile g = parseGif(readFile(path));
    EXPECT_EQ(g.version, c.version) << c.name;
    EXPECT_EQ(g.width, 11u) << c.name;
    EXPECT_EQ(g.height, 6u) << c.name;
    EXPECT_EQ(g.screenFlags, c.screenFlags) << c.name;
    EXPECT_EQ(g.imageFlags, c.imageFlags) << c.name;
    EXPECT_EQ(g.codeSize, c.codeSize) << c.name;
    EXPECT_TRUE(g.trailerLast) << c.name;
    EXPECT_EQ(g.hasControl, (c.flags & 2) != 0) << c.name;
    if (g.hasControl) {
      // By the GIF standard the first byte 1 marks a transparent index. It is followed by a zero
      // delay and the index.
      EXPECT_EQ(g.control, (std::vector<uint8_t>{1, 0, 0, uint8_t(c.transparent)})) << c.name;
    }
    // Every table entry written must equal the picture's palette entry at the same index.
    for (size_t i = 0; i < g.table.size() / 3; ++i) {
      const RgbQuad q = image.palette[i];
      ASSERT_EQ(std::vector<uint8_t>(g.table.begin() + 3 * i, g.table.begin() + 3 * i + 3),
                (std::vector<uint8_t>{q.rgbRed, q.rgbGreen, q.rgbBlue}))
          << c.name << " entry " << i;
    }
    freeImage(&image);
  }
}

// Flag 1 alone leaves out flag 4, so the full 768-byte table is written even though only 16
// colours are used.
TEST(SaveGif, SixteenColourPictureWithoutFlagKeepsTheWholePaletteMemory) {
  // A 16-colour picture held as 8 bits: 256 entries are written, the first 16 its colours,
  // the rest whatever the palette memory holds (the grey ramp of the allocation).
  const std::string dir = scratchFolder("gif_table");
  ImageDesc image{};
  makePicture({"16", PictureKind::kColours16, 4, 4}, &image);
  const std::string path = dir + "t.gif";
  ASSERT_EQ(saveGif(path.c_str(), &image, 1, 0), 0);
  const GifFile g = parseGif(readFile(path));
  ASSERT_EQ(g.table.size(), 768u);
  EXPECT_EQ(g.table[3 * 5], image.palette[5].rgbRed);
  EXPECT_EQ(g.table[3 * 16], 16);
  EXPECT_EQ(g.table[3 * 255 + 2], 255);
  freeImage(&image);
}

// Every sub-block but the last holds 254 bytes, and the last holds 1 to 254. Each time the table
// fills, exactly one clear follows, and 12-bit codes are reached.
TEST(SaveGif, LongStreamsClearWhenTheTableIsFull) {
  const std::string dir = scratchFolder("gif_stream");
  struct Case {
    const char* name;
    PictureKind kind;
    int32_t width, height;
    int32_t flags;
  } cases[] = {
      {"noisy 256 colours", PictureKind::kColours256, 301, 203, 0},
      {"noisy 256 colours interlaced", PictureKind::kColours256, 301, 203, 1},
      {"16 colours, code size 4", PictureKind::kColours16, 257, 131, 4},
      {"1 bit", PictureKind::kBlackWhite, 517, 300, 0},
  };
  for (const Case& c : cases) {
    ImageDesc image{};
    makePicture({c.name, c.kind, c.width, c.height}, &image);
    const std::string path = dir + "s.gif";
    ASSERT_EQ(saveGif(path.c_str(), &image, c.flags, 0), 0) << c.name;
    const GifFile g = parseGif(readFile(path));
    ASSERT_FALSE(g.blockSizes.empty()) << c.name;
    for (size_t i = 0; i + 1 < g.blockSizes.size(); ++i) {
      ASSERT_EQ(g.blockSizes[i], 254u) << c.name << " sub-block " << i;
    }
    EXPECT_GE(g.blockSizes.back(), 1u) << c.name;
    EXPECT_LE(g.blockSizes.back(), 254u) << c.name;

    const CodeStream s = decodeCodes(g.codeSize, g.data);
    EXPECT_TRUE(s.endSeen) << c.name;
    EXPECT_EQ(s.maxWidth, 12u) << c.name;  // reached, never passed
    EXPECT_GE(s.fullTables, 1u) << c.name;
    EXPECT_EQ(s.clears, s.fullTables) << c.name;
    EXPECT_TRUE(s.clearAfterFull) << c.name;
    ASSERT_EQ(s.pixels.size(), size_t(c.width) * c.height) << c.name;
    const std::vector<uint8_t> rgb = expectedRgb(image);
    // In row order only without interlacing; decoders check interlaced files.
    size_t mismatches = 0;
    // With interlacing the rows come out of order, so the loop condition skips the comparison.
    for (size_t i = 0; i < s.pixels.size() && !(c.flags & 1); ++i) {
      const uint8_t* expected = &rgb[3 * i];
      // Decoded pixels are table indices. Each one is looked up and its RGB compared with the
      // picture's expected colour.
      const uint8_t* got = &g.table[3 * size_t(s.pixels[i])];
      if (std::memcmp(expected, got, 3) != 0) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u) << c.name;
    freeImage(&image);
  }
}

// Each refusal returns the code listed and leaves nothing at the path: -5 for a transparent index
// outside 0..255, -1 for flag 4 against the colours or an area outside the picture, -26 for an
// unsupported depth, -12 for compression, -42 for no pixels, and -10 for an uncreatable file.
TEST(SaveGif, RefusesAndLeavesNoFile) {
  const std::string dir = scratchFolder("gif_refusals");
  struct Case {
    const char* name;
    PictureKind kind;
    int32_t flags;
    int32_t transparent;
    void (*spoil)(ImageDesc*);
    const char* file;
    int32_t expected;
  } cases[] = {
      {"transparent -1", PictureKind::kGrey, 2, -1, nullptr, "a.gif", -5},
      {"transparent 256", PictureKind::kGrey, 3, 256, nullptr, "a.gif", -5},
      {"flag 4 with 256 colours", PictureKind::kColours256, 4, 0, nullptr, "a.gif", -1},
      {"flag 4, 16 colours claimed, index 16 used", PictureKind::kColours16, 4, 0,
       [](ImageDesc* i) { i->bits[0] = 16; }, "a.gif", -1},
      {"24 bits", PictureKind::kTrueColour, 1, 0, nullptr, "a.gif", -26},
      {"compressed", PictureKind::kGrey, 0, 0, [](ImageDesc* i) { i->header->biCompression = 1; },
       "a.gif", -12},
      {"no pixels", PictureKind::kGrey, 0, 0, [](ImageDesc* i) { i->bits = nullptr; }, "a.gif",
       -42},
      {"area outside", PictureKind::kGrey, 0, 0, [](ImageDesc* i) { i->endX = 40; }, "a.gif", -1},
      {"folder missing", PictureKind::kGrey, 1, 0, nullptr, "no/such/folder/a.gif", -10},
  };
  for (const Case& c : cases) {
    ImageDesc image{};
    makePicture({c.name, c.kind, 9, 7}, &image);
    // The copy takes the spoiling, so the original keeps its bits pointer and area for freeImage.
    // The header pointer is shared, however.
    ImageDesc used = image;
    if (c.spoil) c.spoil(&used);
    const std::string path = dir + c.file;
    EXPECT_EQ(saveGif(path.c_str(), &used, c.flags, c.transparent), c.expected) << c.name;
    EXPECT_FALSE(fileExists(path)) << c.name;
    // The compressed case wrote through the shared header, so the original's header is restored
    // before freeing.
    image.header->biCompression = 0;
    freeImage(&image);
  }
  // A 16-bit picture is refused with the same code as 24 bits.
  ImageDesc grey16{};
  allocImage(&grey16, 4, 4, 16);
  EXPECT_EQ(saveGif((dir + "b.gif").c_str(), &grey16, 0, 0), -26);
  EXPECT_FALSE(fileExists(dir + "b.gif"));
  freeImage(&grey16);
}

// The writer must report the failed write as -3 and remove the partial file.
TEST(SaveGif, ShortWriteFailsAndDeletesTheFile) {
  if (!writeLimitSupported()) GTEST_SKIP() << "no file size limit on this platform";
  const std::string dir = scratchFolder("gif_short");
  ImageDesc image{};
  makePicture({"big", PictureKind::kColours256, 200, 200}, &image);
  const std::string path = dir + "short.gif";
  // The limit cuts the file after 5000 bytes, in the middle of the image data.
  EXPECT_EQ(runWithWriteLimit(5000, [&] { return saveGif(path.c_str(), &image, 0, 0); }), -3);
  EXPECT_FALSE(fileExists(path));
  freeImage(&image);
}

}  // namespace
