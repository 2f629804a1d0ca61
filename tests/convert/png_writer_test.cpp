// savePng: chunk layout, the zlib stream and its IDAT framing, filter choices and refusals.
// Decoders check the pixels in oracle_test.cpp; here the test reads the chunks itself and
// inflates the data with zlib.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "imaging/writers.h"
#include "test_pictures.h"
#include "write_limit.h"

namespace {

// One PNG chunk: its four-letter type and the data without length and CRC.
struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// PNG stores its integers big-endian: bytes 00 00 1F 90 give 8080.
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Splits a PNG file into chunks, checking the signature and every CRC with zlib's crc32.
std::vector<Chunk> readChunks(const std::string& path) {
  const std::vector<uint8_t> f = readFile(path);
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<Chunk> chunks;
  if (f.size() < 8 || !std::equal(kSignature, kSignature + 8, f.begin())) {
    ADD_FAILURE() << path << ": no PNG signature";
    return chunks;
  }
  size_t p = 8;
  // Each chunk takes 12 bytes besides its data (length, type, CRC); a chunk that would run past
  // the end stops the loop, and the check after it reports the leftover bytes.
  while (p + 12 <= f.size()) {
    const uint32_t length = be32(&f[p]);
    if (p + 12 + length > f.size()) break;
    Chunk c{std::string(f.begin() + p + 4, f.begin() + p + 8),
            std::vector<uint8_t>(f.begin() + p + 8, f.begin() + p + 8 + length)};
    // The CRC covers the type and the data, not the length field.
    const uint32_t crc = uint32_t(::crc32(0, &f[p + 4], 4 + length));
    EXPECT_EQ(be32(&f[p + 8 + length]), crc) << c.type << " CRC";
    chunks.push_back(c);
    p += 12 + length;
  }
  EXPECT_EQ(p, f.size()) << path << ": bytes after the last chunk";
  return chunks;
}

// Collapses each run of consecutive IDAT chunks into one entry, so IHDR IDAT IDAT IEND compares
// equal to IHDR IDAT IEND whatever the chunk count.
std::vector<std::string> types(const std::vector<Chunk>& chunks) {
  std::vector<std::string> t;
  for (const Chunk& c : chunks) {
    if (t.empty() || c.type != "IDAT" || t.back() != "IDAT") t.push_back(c.type);
  }
  return t;
}

// The inflated scan lines (filter byte first) of a non-interlaced file.
std::vector<uint8_t> inflateIdat(const std::vector<Chunk>& chunks) {
  // IDAT data are joined first because chunk boundaries may fall anywhere inside the single zlib
  // stream.
  std::vector<uint8_t> zdata;
  for (const Chunk& c : chunks) {
    if (c.type == "IDAT") zdata.insert(zdata.end(), c.data.begin(), c.data.end());
  }
  // A 4 MiB output buffer; a larger image makes uncompress fail with something other than Z_OK,
  // and the vector is then trimmed to what was inflated.
  std::vector<uint8_t> out(1 << 22);
  uLongf size = uLongf(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, zdata.data(), uLong(zdata.size())), Z_OK);
  out.resize(size);
  return out;
}

// Each scan line is one filter byte followed by lineBytes bytes, so every (lineBytes + 1)-th byte
// is a filter type; this holds only for non-interlaced files.
std::vector<uint8_t> filterTypes(const std::vector<uint8_t>& lines, size_t lineBytes) {
  std::vector<uint8_t> f;
  for (size_t p = 0; p < lines.size(); p += lineBytes + 1) f.push_back(lines[p]);
  return f;
}

void fill24(ImageDesc* image, uint8_t value) {
  // Fills every stored byte, row padding included, whatever the bit depth.
  for (uint32_t i = 0; i < image->rowBytes * uint32_t(image->header->biHeight); ++i) {
    image->bits[i] = value;
  }
}

// Writes each picture kind at 13x7 and checks chunk order, the IHDR bytes, tRNS contents and the
// palette against the picture's own entries.
TEST(SavePng, ChunkOrderAndHeaderPerPicture) {
  const std::string dir = scratchFolder("png_chunks");
  struct Case {
    const char* name;
    PictureKind kind;
    int32_t options;
    int32_t transparent;
    std::vector<std::string> order;
    uint8_t depth, colourType, interlace;
    std::vector<uint8_t> trns;
  } cases[] = {
      {"24 bits", PictureKind::kTrueColour, 0, -1, {"IHDR", "pHYs", "IDAT", "IEND"}, 8, 2, 0, {}},
      {"24 bits, transparent ignored",
       PictureKind::kTrueColour,
       1,
       3,
       {"IHDR", "pHYs", "IDAT", "IEND"},
       8,
       2,
       1,
       {}},
      {"grey", PictureKind::kGrey, 0, -1, {"IHDR", "pHYs", "IDAT", "IEND"}, 8, 0, 0, {}},
      {"grey, transparent 77",
       PictureKind::kGrey,
       0,
       77,
       {"IHDR", "tRNS", "pHYs", "IDAT", "IEND"},
       8,
       0,
       0,
       {0, 77}},
      {"1 bit",
       PictureKind::kBlackWhite,
       0,
       -1,
       {"IHDR", "PLTE", "pHYs", "IDAT", "IEND"},
       1,
       3,
       0,
       {}},
      {"1 bit, transparent 1",
       PictureKind::kWhiteBlack,
       1,
       1,
       {"IHDR", "PLTE", "tRNS", "pHYs", "IDAT", "IEND"},
       1,
       3,
       1,
       {255, 0}},
      {"16 colours",
       PictureKind::kColours16,
       0,
       2,
       {"IHDR", "PLTE", "tRNS", "pHYs", "IDAT", "IEND"},
       8,
       3,
       0,
       {255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {"256 colours",
       PictureKind::kColours256,
       0,
       -1,
       {"IHDR", "PLTE", "pHYs", "IDAT", "IEND"},
       8,
       3,
       0,
       {}},
  };
  for (const Case& c : cases) {
    ImageDesc image{};
    makePicture({c.name, c.kind, 13, 7}, &image);
    const std::string path = dir + "c.png";
    // Option 1 is expected to set the IHDR interlace byte; transparency -1 is expected to leave
    // out tRNS.
    ASSERT_EQ(savePng(path.c_str(), &image, c.options, 96, 96, c.transparent), 0) << c.name;
    const std::vector<Chunk> chunks = readChunks(path);
    EXPECT_EQ(types(chunks), c.order) << c.name;
    // IHDR is width and height big-endian, then depth, colour type, compression 0, filter 0 and
    // interlace; grey tRNS is one 16-bit value, palette tRNS one alpha per entry with 0 at the
    // transparent index.
    const std::vector<uint8_t> ihdr = {0,          0,
                                       0,          13,
                                       0,          0,
                                       0,          7,  // width, height
                                       c.depth,    c.colourType,
                                       0,          0,
                                       c.interlace};
    EXPECT_EQ(chunks[0].data, ihdr) << c.name;
    for (const Chunk& chunk : chunks) {
      if (chunk.type == "tRNS") {
        EXPECT_EQ(chunk.data, c.trns) << c.name;
      }
      if (chunk.type != "PLTE") continue;
      // Three bytes per palette entry; only red and blue are compared.
      ASSERT_EQ(chunk.data.size(), 3u * uint32_t(image.colors)) << c.name;
      for (int32_t i = 0; i < image.colors; ++i) {
        EXPECT_EQ(chunk.data[3 * i], image.palette[i].rgbRed) << c.name;
        EXPECT_EQ(chunk.data[3 * i + 2], image.palette[i].rgbBlue) << c.name;
      }
    }
    freeImage(&image);
  }
}

TEST(SavePng, PaletteCoversEveryIndexUsed) {
  // `colors` says 16 but a pixel uses entry 40: PLTE (and tRNS) must reach it, or the file
  // would be invalid. Without such a pixel PLTE keeps the 16 entries.
  const std::string dir = scratchFolder("png_plte");
  for (const bool stray : {false, true}) {
    ImageDesc image{};
    makePicture({"c16", PictureKind::kColours16, 6, 5}, &image);
    // bits[3] is pixel x 3 of the stored first row, which is the picture's bottom row.
    if (stray) image.bits[3] = 40;
    const std::string path = dir + "p.png";
    ASSERT_EQ(savePng(path.c_str(), &image, 0, 96, 96, 0), 0);
    // Index 40 needs 41 entries, and transparency 0 makes tRNS appear so its length can be checked
    // as well.
    const size_t entries = stray ? 41 : 16;
    for (const Chunk& chunk : readChunks(path)) {
      const size_t expected = chunk.type == "PLTE" ? 3 * entries : entries;
      if (chunk.type == "PLTE" || chunk.type == "tRNS") {
        EXPECT_EQ(chunk.data.size(), expected) << chunk.type << (stray ? " with" : " without");
      }
    }
    freeImage(&image);
  }
}

// pHYs holds pixels per metre with unit byte 1: 72 dpi / 0.0254 = 2834.6 becomes 2834, 300 gives
// 11811, 1 gives 39, and a negative value is written as 0.
TEST(SavePng, PhysicalPixelSize) {
  const std::string dir = scratchFolder("png_phys");
  struct Case {
    int32_t xDpi, yDpi;
    uint32_t x, y;
  } cases[] = {
      {96, 96, 3779, 3779},  // 3779.5 truncated
      {72, 300, 2834, 11811},
      {0, 0, 0, 0},
      {-5, 1, 0, 39},
  };
  for (const Case& c : cases) {
    ImageDesc image{};
    makePicture({"p", PictureKind::kGrey, 3, 2}, &image);
    const std::string path = dir + "p.png";
    ASSERT_EQ(savePng(path.c_str(), &image, 0, c.xDpi, c.yDpi, -1), 0);
    for (const Chunk& chunk : readChunks(path)) {
      if (chunk.type != "pHYs") continue;
      ASSERT_EQ(chunk.data.size(), 9u);
      EXPECT_EQ(be32(&chunk.data[0]), c.x) << c.xDpi;
      EXPECT_EQ(be32(&chunk.data[4]), c.y) << c.yDpi;
      EXPECT_EQ(chunk.data[8], 1);
    }
    freeImage(&image);
  }
}

// Raw data are 120 rows of 1 + 480 bytes = 57720, and the noise keeps the stream above 16384
// bytes, so there must be at least two full 8192-byte chunks and a shorter last one.
TEST(SavePng, IdatChunksOf8192BytesFromAZlibStream) {
  const std::string dir = scratchFolder("png_idat");
  ImageDesc image{};
  makePicture({"noise", PictureKind::kTrueColour, 160, 120}, &image);
  const std::string path = dir + "n.png";
  ASSERT_EQ(savePng(path.c_str(), &image, 0, 96, 96, -1), 0);
  const std::vector<Chunk> chunks = readChunks(path);
  std::vector<size_t> sizes;
  for (const Chunk& c : chunks) {
    if (c.type == "IDAT") sizes.push_back(c.data.size());
  }
  ASSERT_GE(sizes.size(), 3u);
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 8192u) << i;
  EXPECT_GT(sizes.back(), 0u);
  EXPECT_LE(sizes.back(), 8192u);
  // zlib header: deflate with a 32 KiB window (0x78), default level (FLEVEL 2: 0x9C).
  for (const Chunk& c : chunks) {
    if (c.type != "IDAT") continue;
    EXPECT_EQ(c.data[0], 0x78);
    EXPECT_EQ(c.data[1], 0x9C);
    break;
  }
  EXPECT_EQ(inflateIdat(chunks).size(), 120u * (1 + 3 * 160));
  freeImage(&image);
}

TEST(SavePng, IdatFramingAroundOneFullChunk) {
  // One row of incompressible grey noise, widened a byte at a time, makes the zlib stream
  // pass 8192 bytes: every file must hold full chunks and one last non-empty chunk, and a
  // stream of exactly 8192 bytes exactly one chunk.
  const std::string dir = scratchFolder("png_idat_edge");
  bool exactSeen = false;
  for (int32_t width = 8100; width <= 8300; ++width) {
    ImageDesc image{};
    // One 8-bit row: the raw stream is width + 1 bytes, so the compressed size grows with the
    // width.
    allocImage(&image, width, 1, 8);
    uint32_t state = 12345;
    for (int32_t x = 0; x < width; ++x) {
      // A linear congruential generator; state >> 23 keeps the top 9 bits and the cast keeps their
      // low 8, giving noise that deflate barely shrinks.
      state = state * 1103515245u + 12345u;
      image.bits[x] = uint8_t(state >> 23);
    }
    const std::string path = dir + "e.png";
    // Option 2 is the fixed None filter, and resolution 0 is accepted.
    ASSERT_EQ(savePng(path.c_str(), &image, 2, 0, 0, -1), 0);
    std::vector<size_t> sizes;
    for (const Chunk& c : readChunks(path)) {
      if (c.type == "IDAT") sizes.push_back(c.data.size());
    }
    size_t total = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
      total += sizes[i];
      ASSERT_GT(sizes[i], 0u) << width;
      if (i + 1 < sizes.size()) {
        ASSERT_EQ(sizes[i], 8192u) << width;
      }
    }
    // The chunk count must equal the total divided by 8192, rounded up: 8192 bytes give one chunk
    // and 8193 give two, so an empty trailing chunk fails here.
    ASSERT_EQ(sizes.size(), (total + 8191) / 8192) << width;
    if (total == 8192) exactSeen = true;
    freeImage(&image);
  }
  EXPECT_TRUE(exactSeen) << "no width gave a stream of exactly 8192 bytes";
}

// Options pick the filter: 2 None, 4 Sub, 6 Up, 8 Average, 10 Paeth, while 0 and 12 keep the
// adaptive choice; palette and 1-bit rows stay at None even with option 4.
TEST(SavePng, FilterTypeOfEveryRow) {
  const std::string dir = scratchFolder("png_filters");
  struct Case {
    const char* name;
    PictureKind kind;
    int32_t fill;  // -1: keep the pattern
    int32_t options;
    std::vector<uint8_t> filters;
  } cases[] = {
      // Sub costs 3 on the first row; below it Up and Paeth cost 0 and Up is lower.
      {"white, adaptive", PictureKind::kTrueColour, 255, 0, {1, 2, 2, 2}},
      {"black, adaptive", PictureKind::kTrueColour, 0, 0, {0, 0, 0, 0}},
      {"options 12 keeps adaptive", PictureKind::kTrueColour, 255, 12, {1, 2, 2, 2}},
      {"white, fixed None", PictureKind::kTrueColour, 255, 2, {0, 0, 0, 0}},
      {"pattern, fixed Sub", PictureKind::kTrueColour, -1, 4, {1, 1, 1, 1}},
      {"pattern, fixed Up", PictureKind::kGrey, -1, 6, {2, 2, 2, 2}},
      {"pattern, fixed Average", PictureKind::kGrey, -1, 8, {3, 3, 3, 3}},
      {"pattern, fixed Paeth", PictureKind::kTrueColour, -1, 10, {4, 4, 4, 4}},
      {"palette rows are never filtered", PictureKind::kColours256, -1, 4, {0, 0, 0, 0}},
      {"1-bit rows are never filtered", PictureKind::kBlackWhite, -1, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ImageDesc image{};
    makePicture({c.name, c.kind, 6, 4}, &image);
    if (c.fill >= 0) fill24(&image, uint8_t(c.fill));
    const std::string path = dir + "f.png";
    ASSERT_EQ(savePng(path.c_str(), &image, c.options, 96, 96, -1), 0) << c.name;
    // Bytes per row for 6 pixels: 18 at 24 bits, one byte for 6 packed 1-bit pixels, 6 otherwise.
    const size_t lineBytes = c.kind == PictureKind::kTrueColour   ? 18
                             : c.kind == PictureKind::kBlackWhite ? 1
                                                                  : 6;
    EXPECT_EQ(filterTypes(inflateIdat(readChunks(path)), lineBytes), c.filters) << c.name;
    freeImage(&image);
  }
}

TEST(SavePng, AdaptiveChoiceFollowsTheCostOnRealRows) {
  // A grey picture whose rows favour different filters; costs worked by hand, ties going to
  // the lower type: a ramp (Sub 80 = Paeth 80 < Average 220 < None 360), the same ramp again
  // (Up 0 = Paeth 0), a black row (all 0), a flat row of 200 (Sub 56 = Paeth 56 < None 448).
  const std::string dir = scratchFolder("png_cost");
  ImageDesc image{};
  allocImage(&image, 8, 4, 8);
  const uint8_t rows[4][8] = {
      {10, 20, 30, 40, 50, 60, 70, 80},
      {10, 20, 30, 40, 50, 60, 70, 80},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {200, 200, 200, 200, 200, 200, 200, 200},
  };
  for (uint32_t y = 0; y < 4; ++y) {
    // Rows are stored bottom-up, so rows[0] goes to stored row 3 and is the first scan line in the
    // file.
    for (uint32_t x = 0; x < 8; ++x) image.bits[image.rowBytes * (3 - y) + x] = rows[y][x];
  }
  const std::string path = dir + "c.png";
  ASSERT_EQ(savePng(path.c_str(), &image, 0, 0, 0, -1), 0);
  // The expected types are Sub, Up, None, Sub, following the costs and ties in the comment above.
  EXPECT_EQ(filterTypes(inflateIdat(readChunks(path)), 8), (std::vector<uint8_t>{1, 2, 0, 1}));
  freeImage(&image);
}

// Each refused call must return its code and leave no file behind, even a partial one.
TEST(SavePng, RefusesAndLeavesNoFile) {
  const std::string dir = scratchFolder("png_refusals");
  struct Case {
    const char* name;
    PictureKind kind;
    int32_t transparent;
    void (*spoil)(ImageDesc*);
    const char* file;
    int32_t expected;
  } cases[] = {
      {"transparent 256", PictureKind::kGrey, 256, nullptr, "a.png", -5},
      {"transparent -2", PictureKind::kColours256, -2, nullptr, "a.png", -5},
      {"indexed without colours", PictureKind::kColours256, -1, [](ImageDesc* i) { i->colors = 0; },
       "a.png", -1},
      {"compressed", PictureKind::kTrueColour, -1,
       [](ImageDesc* i) { i->header->biCompression = 3; }, "a.png", -12},
      {"no pixels", PictureKind::kGrey, -1, [](ImageDesc* i) { i->bits = nullptr; }, "a.png", -42},
      {"area outside", PictureKind::kGrey, -1, [](ImageDesc* i) { i->endY = 7; }, "a.png", -1},
      {"folder missing", PictureKind::kTrueColour, -1, nullptr, "no/such/folder/a.png", -10},
  };
  for (const Case& c : cases) {
    ImageDesc image{};
    makePicture({c.name, c.kind, 5, 7}, &image);
    // The changes go into a shallow copy, so `image` keeps its own bits pointer and colour count
    // for freeImage.
    ImageDesc used = image;
    if (c.spoil) c.spoil(&used);
    const std::string path = dir + c.file;
    EXPECT_EQ(savePng(path.c_str(), &used, 0, 96, 96, c.transparent), c.expected) << c.name;
    EXPECT_FALSE(fileExists(path)) << c.name;
    // The header pointer is shared with the copy, so the biCompression change from the
    // "compressed" case is undone on the original before freeing.
    image.header->biCompression = 0;
    freeImage(&image);
  }
  ImageDesc grey16{};
  allocImage(&grey16, 4, 4, 16);
  // A 16-bit picture is refused with -26.
  EXPECT_EQ(savePng((dir + "b.png").c_str(), &grey16, 0, 96, 96, -1), -26);
  EXPECT_FALSE(fileExists(dir + "b.png"));
  freeImage(&grey16);
}

TEST(SavePng, ShortWriteFailsAndDeletesTheFile) {
  if (!writeLimitSupported()) GTEST_SKIP() << "no file size limit on this platform";
  const std::string dir = scratchFolder("png_short");
  ImageDesc image{};
  makePicture({"big", PictureKind::kTrueColour, 200, 200}, &image);
  const std::string path = dir + "short.png";
  // The file size is capped at 20000 bytes, well below the 200x200 RGB picture's 120000 raw bytes,
  // so a write must come up short and savePng must return -3 and remove the file.
  EXPECT_EQ(runWithWriteLimit(20000, [&] { return savePng(path.c_str(), &image, 0, 96, 96, -1); }),
            -3);
  EXPECT_FALSE(fileExists(path));
  freeImage(&image);
}

}  // namespace
