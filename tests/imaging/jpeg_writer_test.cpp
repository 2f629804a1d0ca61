// saveJpeg: the file structure that decoders do not show (markers, their order and
// lengths, table precision and first entries, JFIF densities, byte stuffing), the Huffman
// table builder, and the refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/jpeg_huffman.h"
#include "imaging/writers.h"
#include "test_support.h"
#include "tests/convert/write_limit.h"
#include "tiff_jpeg_support.h"

namespace {

using imgtest::TempDir;
using tjtest::be16;
using tjtest::Kind;

struct Segment {
  uint8_t marker;
  size_t at;  // offset of the FF byte
  uint32_t length;
};

// Segments from APP0 up to and including SOS; `scanStart` receives the offset after SOS.
std::vector<Segment> headerSegments(const std::vector<uint8_t>& f, size_t* scanStart) {
  std::vector<Segment> out;
  size_t i = 2;
  while (i + 4 <= f.size() && f[i] == 0xFF) {
    Segment s{f[i + 1], i, be16(f, i + 2)};
    out.push_back(s);
    i += 2 + s.length;
    if (s.marker == 0xDA) break;
  }
  *scanStart = i;
  return out;
}

std::vector<uint8_t> save(const std::string& path, Kind kind, int32_t w, int32_t h, int32_t quality,
                          int32_t xDpi, int32_t yDpi) {
  ImageDesc image{};
  tjtest::makePicture(kind, w, h, &image);
  const int32_t rc = saveJpeg(path.c_str(), &image, quality, 2, xDpi, yDpi);
  freeImage(&image);
  EXPECT_EQ(rc, kImageOk);
  return imgtest::readFile(path);
}

TEST(JpegWriter, ColourFileHasTheMarkersInOrder) {
  TempDir dir;
  const std::vector<uint8_t> f = save(dir.path("c.jpg"), Kind::kRgb24, 37, 19, 75, 96, 96);
  ASSERT_GT(f.size(), 200u);
  EXPECT_EQ(f[0], 0xFF);
  EXPECT_EQ(f[1], 0xD8);
  size_t scan = 0;
  const std::vector<Segment> segs = headerSegments(f, &scan);
  std::vector<uint8_t> markers;
  for (const Segment& s : segs) markers.push_back(s.marker);
  EXPECT_EQ(markers, (std::vector<uint8_t>{0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
  ASSERT_EQ(segs.size(), 9u);

  const std::vector<uint8_t> app0(f.begin() + 4, f.begin() + 20);
  EXPECT_EQ(app0,
            (std::vector<uint8_t>{0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 96, 0, 96, 0, 0}));

  // Quantisation tables 0 and 1, 8-bit; quality 75 scales by 50%: 16 -> 8, 17 -> 9.
  EXPECT_EQ(segs[1].length, 67u);
  EXPECT_EQ(f[segs[1].at + 4], 0x00);
  EXPECT_EQ(f[segs[1].at + 5], 8);
  EXPECT_EQ(segs[2].length, 67u);
  EXPECT_EQ(f[segs[2].at + 4], 0x01);
  EXPECT_EQ(f[segs[2].at + 5], 9);

  const std::vector<uint8_t> sof(f.begin() + long(segs[3].at), f.begin() + long(segs[3].at) + 19);
  EXPECT_EQ(sof, (std::vector<uint8_t>{0xFF, 0xC0, 0, 17, 8, 0, 19, 0, 37, 3, 1, 0x22, 0, 2, 0x11,
                                       1, 3, 0x11, 1}));

  // DC 0, AC 0, DC 1, AC 1, each as long as its counts say.
  const uint8_t classes[4] = {0x00, 0x10, 0x01, 0x11};
  for (int t = 0; t < 4; ++t) {
    const Segment& s = segs[4 + t];
    EXPECT_EQ(f[s.at + 4], classes[t]);
    uint32_t values = 0;
    for (int l = 0; l < 16; ++l) values += f[s.at + 5 + l];
    EXPECT_EQ(s.length, 19 + values) << t;
  }

  const std::vector<uint8_t> sos(f.begin() + long(segs[8].at), f.begin() + long(scan));
  EXPECT_EQ(sos, (std::vector<uint8_t>{0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));

  // Entropy-coded data: every FF is a stuffed FF 00 (so no restart or other marker) up to
  // the final EOI.
  ASSERT_GE(f.size(), scan + 2);
  EXPECT_EQ(f[f.size() - 2], 0xFF);
  EXPECT_EQ(f[f.size() - 1], 0xD9);
  for (size_t i = scan; i + 2 < f.size(); ++i) {
    if (f[i] == 0xFF) {
      EXPECT_EQ(f[i + 1], 0x00) << "at " << i;
      ++i;
    }
  }
}

struct TableCase {
  int32_t quality;
  uint32_t firstLuma, firstChroma;
  uint32_t luma56;            // zig-zag position 56: base entry 121
  bool lumaWide, chromaWide;  // 16-bit entries (some entry above 255)
};

TEST(JpegWriter, QualityScalesTheTablesAndChoosesTheirPrecision) {
  // Each table has its own precision: at quality 20 the luminance table reaches 303, the
  // chrominance table only 248.
  const TableCase cases[] = {
      {75, 8, 9, 61, false, false},    {50, 16, 17, 121, false, false},
      {20, 40, 43, 303, true, false},  {1, 800, 850, 4095, true, true},
      {0, 800, 850, 4095, true, true}, {-7, 800, 850, 4095, true, true},
      {95, 2, 2, 12, false, false},    {100, 1, 1, 1, false, false},
      {150, 1, 1, 1, false, false},
  };
  TempDir dir;
  for (const TableCase& c : cases) {
    const std::vector<uint8_t> f = save(dir.path("q.jpg"), Kind::kRgb24, 16, 16, c.quality, 0, 0);
    size_t scan = 0;
    const std::vector<Segment> segs = headerSegments(f, &scan);
    ASSERT_GE(segs.size(), 4u) << c.quality;
    const Segment& luma = segs[1];
    const Segment& chroma = segs[2];
    EXPECT_EQ(luma.length, c.lumaWide ? 131u : 67u) << c.quality;
    EXPECT_EQ(chroma.length, c.chromaWide ? 131u : 67u) << c.quality;
    EXPECT_EQ(f[luma.at + 4], c.lumaWide ? 0x10 : 0x00) << c.quality;
    EXPECT_EQ(f[chroma.at + 4], c.chromaWide ? 0x11 : 0x01) << c.quality;
    auto entry = [&](const Segment& s, bool wide, size_t k) {
      return wide ? be16(f, s.at + 5 + 2 * k) : uint32_t(f[s.at + 5 + k]);
    };
    EXPECT_EQ(entry(luma, c.lumaWide, 0), c.firstLuma) << c.quality;
    EXPECT_EQ(entry(chroma, c.chromaWide, 0), c.firstChroma) << c.quality;
    EXPECT_EQ(entry(luma, c.lumaWide, 56), c.luma56) << c.quality;
    // Extended sequential (FF C1) as soon as one table is 16-bit.
    EXPECT_EQ(segs[3].marker, c.lumaWide || c.chromaWide ? 0xC1 : 0xC0) << c.quality;
  }
}

TEST(JpegWriter, GreyFileHasOneComponentAndOneTableOfEachKind) {
  TempDir dir;
  const std::vector<uint8_t> f = save(dir.path("g.jpg"), Kind::kGrey8, 15, 17, 75, 0, 0);
  size_t scan = 0;
  const std::vector<Segment> segs = headerSegments(f, &scan);
  std::vector<uint8_t> markers;
  for (const Segment& s : segs) markers.push_back(s.marker);
  EXPECT_EQ(markers, (std::vector<uint8_t>{0xE0, 0xDB, 0xC0, 0xC4, 0xC4, 0xDA}));
  ASSERT_EQ(segs.size(), 6u);
  const std::vector<uint8_t> sof(f.begin() + long(segs[2].at), f.begin() + long(segs[2].at) + 13);
  EXPECT_EQ(sof, (std::vector<uint8_t>{0xFF, 0xC0, 0, 11, 8, 0, 17, 0, 15, 1, 1, 0x11, 0}));
  EXPECT_EQ(f[segs[3].at + 4], 0x00);
  EXPECT_EQ(f[segs[4].at + 4], 0x10);
  const std::vector<uint8_t> sos(f.begin() + long(segs[5].at), f.begin() + long(scan));
  EXPECT_EQ(sos, (std::vector<uint8_t>{0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0}));
}

TEST(JpegWriter, Densities) {
  struct Case {
    int32_t x, y;
    std::vector<uint8_t> expected;  // units, X density, Y density
  };
  const Case cases[] = {
      {0, 0, {0, 0, 1, 0, 1}},        {0, 300, {0, 0, 1, 0, 1}},  {96, 96, {1, 0, 96, 0, 96}},
      {300, 150, {1, 1, 44, 0, 150}}, {72, 0, {1, 0, 72, 0, 72}},  // no vertical resolution: the
                                                                   // horizontal one
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::vector<uint8_t> f = save(dir.path("d.jpg"), Kind::kGrey8, 8, 8, 75, c.x, c.y);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 13, f.begin() + 18), c.expected) << c.x;
  }
}

TEST(JpegWriter, Refusals) {
  struct Case {
    const char* name;
    Kind kind;
    int32_t expected;
  };
  const Case cases[] = {
      {"16 bits", Kind::kGrey16, kImageBadDepth},
      {"1 bit", Kind::kBlackWhite, kImageBadDepth},
  };
  TempDir dir;
  for (const Case& c : cases) {
    ImageDesc image{};
    tjtest::makePicture(c.kind, 9, 5, &image);
    const std::string path = dir.path("refused.jpg");
    EXPECT_EQ(saveJpeg(path.c_str(), &image, 75, 2, 96, 96), c.expected) << c.name;
    EXPECT_FALSE(imgtest::fileExists(path)) << c.name;
    freeImage(&image);
  }
  ImageDesc image{};
  tjtest::makePicture(Kind::kRgb24, 9, 5, &image);
  EXPECT_EQ(saveJpeg(dir.path("no-folder/x.jpg").c_str(), &image, 75, 2, 0, 0), kImageCannotCreate);
  freeImage(&image);
  ImageDesc empty{};
  EXPECT_EQ(saveJpeg(dir.path("e.jpg").c_str(), &empty, 75, 2, 0, 0), kImageNotReadable);
  EXPECT_FALSE(imgtest::fileExists(dir.path("e.jpg")));
}

TEST(JpegWriter, ShortWriteIsMinus3AndLeavesNoFile) {
  if (!writeLimitSupported()) GTEST_SKIP() << "no file size limit on this platform";
  TempDir dir;
  ImageDesc image{};
  tjtest::makePicture(Kind::kScreen24, 640, 480, &image);
  for (int32_t mode : {0, 2}) {
    const std::string path = dir.path("full.jpg");
    EXPECT_EQ(
        runWithWriteLimit(3000, [&] { return saveJpeg(path.c_str(), &image, 90, mode, 96, 96); }),
        kImageWriteFailed)
        << mode;
    EXPECT_FALSE(imgtest::fileExists(path)) << mode;
  }
  freeImage(&image);
}

// Counts worked by hand through the merging procedure: symbols 0 and 1 (count 5 each),
// 2 (count 1) and the reserved symbol (count 1). Merges: {2, reserved}, then with 1 (the
// larger of the two 5s), then with 0, giving lengths 1, 2, 3 and 3 for the reserved symbol,
// which is then dropped.
TEST(JpegHuffman, BuildsTheTableOfTheWorkedExample) {
  jpeg::HuffCounts counts{};
  counts.freq[0] = 5;
  counts.freq[1] = 5;
  counts.freq[2] = 1;
  jpeg::HuffTable table{};
  jpeg::BuildOptimalTable(counts, &table);
  EXPECT_EQ(table.count, 3);
  const std::vector<uint8_t> bits(table.bits + 1, table.bits + 17);
  EXPECT_EQ(bits, (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(table.values, table.values + 3), (std::vector<uint8_t>{0, 1, 2}));
  jpeg::HuffCode code{};
  jpeg::DeriveCodes(table, &code);
  EXPECT_EQ(code.code[0], 0b0);
  EXPECT_EQ(code.code[1], 0b10);
  EXPECT_EQ(code.code[2], 0b110);  // never all ones
}

// Fibonacci counts make a tree 30 levels deep; the limited table must still be complete
// but for the one reserved code, with every symbol present exactly once.
TEST(JpegHuffman, LimitsCodeLengthsTo16Bits) {
  jpeg::HuffCounts counts{};
  uint32_t a = 1, b = 1;
  for (int v = 0; v < 30; ++v) {
    counts.freq[v * 3] = a;
    const uint32_t next = a + b;
    a = b;
    b = next;
  }
  jpeg::HuffTable table{};
  jpeg::BuildOptimalTable(counts, &table);
  EXPECT_EQ(table.count, 30);
  double kraft = 0;
  int total = 0;
  for (int l = 1; l <= 16; ++l) {
    kraft += table.bits[l] / double(1 << l);
    total += table.bits[l];
  }
  EXPECT_EQ(total, 30);
  EXPECT_DOUBLE_EQ(kraft, 1.0 - 1.0 / 65536);  // one 16-bit code left over: the reserved one
  std::vector<bool> seen(256, false);
  for (int i = 0; i < table.count; ++i) {
    EXPECT_EQ(table.values[i] % 3, 0);
    EXPECT_FALSE(seen[table.values[i]]);
    seen[table.values[i]] = true;
  }
}

}  // namespace
