// saveTiff: file structure that decoders do not show (IFD entries and their order, strip
// tables, colour map, the LZW code stream of a strip) and the refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/writers.h"
#include "test_support.h"
#include "tests/convert/write_limit.h"
#include "tiff_jpeg_support.h"

namespace {

using imgtest::TempDir;
using tjtest::Kind;
using tjtest::le16;
using tjtest::le32;

// One 12-byte IFD entry. value is the raw last four bytes, holding either the value itself or an
// offset to it.
struct Entry {
  uint32_t tag, type, count, value;
};

// Reads the first IFD only: its offset at byte 4, a 16-bit count there, then the 12-byte entries,
// all little-endian as the "II" header states.
std::vector<Entry> entries(const std::vector<uint8_t>& file) {
  std::vector<Entry> out;
  const uint32_t ifd = le32(file, 4);
  const uint32_t n = le16(file, ifd);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t e = ifd + 2 + 12 * i;
    out.push_back({le16(file, e), le16(file, e + 2), le32(file, e + 4), le32(file, e + 8)});
  }
  return out;
}

std::vector<uint32_t> tags(const std::vector<Entry>& list) {
  std::vector<uint32_t> t;
  for (const Entry& e : list) t.push_back(e.tag);
  return t;
}

// A missing tag yields a static all-zero entry, so the comparisons fail instead of reading past
// the list.
const Entry& find(const std::vector<Entry>& list, uint32_t tag) {
  for (const Entry& e : list) {
    if (e.tag == tag) return e;
  }
  static const Entry missing{0, 0, 0, 0};
  return missing;
}

// The sixteen tags every file is expected to carry, in ascending order as TIFF requires of IFD
// entries.
const std::vector<uint32_t> kBaseTags = {254, 255, 256, 257, 258, 259, 262, 269,
                                         273, 277, 278, 279, 282, 283, 284, 296};

TEST(TiffWriter, TrueColourMegapixelHasStripArrays) {
  TempDir dir;
  ImageDesc image{};
  tjtest::makePicture(Kind::kRgb24, 1000, 1000, &image);
  const std::string path = dir.path("big.tif");
  ASSERT_EQ(saveTiff(path.c_str(), &image, 0), kImageOk);
  const std::vector<uint8_t> file = imgtest::readFile(path);
  freeImage(&image);

  // Header and tables take 1880 bytes, and the uncompressed pixels take 1000 * 1000 * 3 = 3000000.
  ASSERT_EQ(file.size(), 1880u + 3000000u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string("II\x2A\x00", 4));
  EXPECT_EQ(le32(file, 4), 8u);
  const std::vector<Entry> list = entries(file);
  EXPECT_EQ(tags(list), kBaseTags);
  // The next-IFD offset follows the 16 entries, at 8 + 2 + 192 = 202.
  EXPECT_EQ(le32(file, 8 + 2 + 12 * 16), 0u);  // no next IFD
  // BitsPerSample 8, 8, 8 at block offset 250; DocumentName at 256.
  const Entry& bps = find(list, 258);
  EXPECT_EQ(bps.count, 3u);
  EXPECT_EQ(bps.value, 258u);
  EXPECT_EQ(le16(file, 258), 8u);
  EXPECT_EQ(le16(file, 262), 8u);
  EXPECT_EQ(find(list, 269).value, 264u);
  EXPECT_EQ(find(list, 269).count, 7u);  // "Kelmet" and its terminating zero
  EXPECT_EQ(std::string(file.begin() + 264, file.begin() + 280),
            std::string("Kelmet\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(find(list, 259).value, 1u);
  EXPECT_EQ(find(list, 262).value, 2u);
  EXPECT_EQ(find(list, 277).value, 3u);
  EXPECT_EQ(find(list, 278).value, 5u);  // 16384 / 3000 rows per strip
  const Entry& offsets = find(list, 273);
  const Entry& counts = find(list, 279);
  // 1000 rows at 5 per strip make 200 strips of 15000 bytes. Both tables of 200 four-byte values
  // lie out of line, at 280..1079 and 1080..1879.
  EXPECT_EQ(offsets.count, 200u);
  EXPECT_EQ(offsets.value, 280u);
  EXPECT_EQ(counts.count, 200u);
  EXPECT_EQ(counts.value, 1080u);
  for (uint32_t s = 0; s < 200; ++s) {
    EXPECT_EQ(le32(file, 280 + 4 * s), 1880u + 15000u * s) << s;
    EXPECT_EQ(le32(file, 1080 + 4 * s), 15000u) << s;
  }
  // 300 / 1 dpi, inch.
  EXPECT_EQ(find(list, 282).value, 242u);
  EXPECT_EQ(le32(file, 242), 300u);
  EXPECT_EQ(le32(file, 246), 1u);
  EXPECT_EQ(le32(file, 250), 300u);
  EXPECT_EQ(find(list, 296).value, 2u);
  // The first pixel of the top row comes as red, green, blue.
  ImageDesc again{};
  tjtest::makePicture(Kind::kRgb24, 1000, 1000, &again);
  const std::vector<uint8_t> expected = tjtest::expectedPixels(again);
  freeImage(&again);
  // The first 3000 bytes of strip 0 are the top row, so rows are written top-down in R, G, B
  // order.
  EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 3000, file.begin() + 1880));
}

TEST(TiffWriter, BlackWhiteGroup4IsOneStripWithFillOrder) {
  TempDir dir;
  ImageDesc image{};
  tjtest::makePicture(Kind::kBlackWhite, 100, 100, &image);
  const std::string path = dir.path("g4.tif");
  ASSERT_EQ(saveTiff(path.c_str(), &image, 4), kImageOk);
  freeImage(&image);
  const std::vector<uint8_t> file = imgtest::readFile(path);
  const std::vector<Entry> list = entries(file);
  std::vector<uint32_t> expected = kBaseTags;
  expected[7] = 266;  // FillOrder in place of DocumentName
  EXPECT_EQ(tags(list), expected);
  EXPECT_EQ(find(list, 266).value, 1u);
  EXPECT_EQ(find(list, 258).value, 1u);
  EXPECT_EQ(find(list, 259).value, 4u);
  EXPECT_EQ(find(list, 262).value, 0u);  // WhiteIsZero
  EXPECT_EQ(find(list, 278).value, 100u);
  const Entry& offset = find(list, 273);
  EXPECT_EQ(offset.count, 1u);
  EXPECT_EQ(offset.value, 288u);  // 8 zero bytes stand for the strip arrays
  // The one strip runs to the end of the file.
  EXPECT_EQ(find(list, 279).value, file.size() - 288);
  for (size_t i = 280; i < 288; ++i) EXPECT_EQ(file[i], 0) << i;
  // The strip ends with EOFB (two EOL codes) and zero bits up to a byte boundary: the last
  // bytes end with ...0000 0000 0001 0000 0000 0001 followed by 0..7 zero bits.
  uint64_t tail = 0;
  // Five bytes hold the 24 EOFB bits plus up to 7 padding bits. After the trailing zeros are
  // dropped, the low 24 bits must be two 12-bit EOL codes, 0x001001.
  for (size_t i = file.size() - 5; i < file.size(); ++i) tail = tail << 8 | file[i];
  while ((tail & 1) == 0) tail >>= 1;
  EXPECT_EQ(tail & 0xFFFFFF, 0x001001u);
}

TEST(TiffWriter, PaletteLzwHasPredictorAndFullColourMap) {
  TempDir dir;
  ImageDesc image{};
  tjtest::makePicture(Kind::kPalette8, 40, 30, &image);
  image.colors = 16;  // even a 16-colour picture gets the 256 entries readers expect
  const std::string path = dir.path("pal.tif");
  ASSERT_EQ(saveTiff(path.c_str(), &image, 1), kImageOk);
  const std::vector<uint8_t> file = imgtest::readFile(path);
  const std::vector<Entry> list = entries(file);
  std::vector<uint32_t> expected = kBaseTags;
  // Predictor 317 and ColorMap 320 come after the base tags because their numbers are higher.
  expected.push_back(317);
  expected.push_back(320);
  EXPECT_EQ(tags(list), expected);
  EXPECT_EQ(find(list, 262).value, 3u);
  EXPECT_EQ(find(list, 259).value, 5u);
  EXPECT_EQ(find(list, 317).value, 1u);
  const Entry& map = find(list, 320);
  EXPECT_EQ(map.type, 3u);
  // 3 * 256 SHORT entries fill 1536 bytes at 280; the strip then starts 8 bytes after the map.
  EXPECT_EQ(map.count, 768u);
  EXPECT_EQ(map.value, 280u);
  EXPECT_EQ(find(list, 273).value, 280u + 8 + 1536);
  for (uint32_t i : {0u, 1u, 15u, 200u, 255u}) {
    // Each 8-bit component is scaled by 256, so 255 becomes 65280. The red, green and blue blocks
    // lie 512 bytes apart.
    EXPECT_EQ(le16(file, 280 + 2 * i), image.palette[i].rgbRed * 256u) << i;
    EXPECT_EQ(le16(file, 280 + 512 + 2 * i), image.palette[i].rgbGreen * 256u) << i;
    EXPECT_EQ(le16(file, 280 + 1024 + 2 * i), image.palette[i].rgbBlue * 256u) << i;
  }
  freeImage(&image);
}

// Reads 9-bit codes, most significant bit first, until the end code.
std::vector<uint32_t> nineBitCodes(const std::vector<uint8_t>& data, size_t start, size_t end) {
  std::vector<uint32_t> codes;
  size_t bit = start * 8;
  // Also stops when fewer than 9 bits are left before end.
  while (bit + 9 <= end * 8) {
    uint32_t code = 0;
    for (int i = 0; i < 9; ++i, ++bit) code = code << 1 | ((data[bit / 8] >> (7 - bit % 8)) & 1);
    codes.push_back(code);
    if (code == 257) break;
  }
  return codes;
}

TEST(TiffWriter, LzwStripOfRepeatedBytes) {
  TempDir dir;
  ImageDesc image{};
  ASSERT_EQ(allocImage(&image, 300, 1, 8), kImageOk);
  for (int x = 0; x < 300; ++x) image.bits[x] = 0x41;
  const std::string path = dir.path("lzw.tif");
  ASSERT_EQ(saveTiff(path.c_str(), &image, 1), kImageOk);
  freeImage(&image);
  const std::vector<uint8_t> file = imgtest::readFile(path);
  const std::vector<Entry> list = entries(file);
  const uint32_t start = find(list, 273).value;
  const uint32_t size = find(list, 279).value;
  // The strip is the last thing in the file.
  ASSERT_EQ(start + size, file.size());
  // Strings of 1, 2, ... 23 bytes use 276 bytes; the last 24 are the newest string, 280.
  std::vector<uint32_t> expected = {256, 0x41};
  for (uint32_t code = 258; code <= 280; ++code) expected.push_back(code);
  expected.push_back(257);
  EXPECT_EQ(nineBitCodes(file, start, start + size), expected);
  // 26 codes of 9 bits are 234 bits, so the strip must be exactly 30 bytes.
  EXPECT_EQ(size, (expected.size() * 9 + 7) / 8);  // padded to a byte, nothing more
}

struct Refusal {
  const char* name;
  Kind kind;
  int32_t option;
  int32_t expected;
};

// Every case reuses the same path, and a refusal must leave no file behind.
TEST(TiffWriter, RefusesOptionsNotOfferedForTheDepth) {
  const Refusal cases[] = {
      {"group 4 on 8 bits", Kind::kGrey8, 4, kImageBadData},
      {"lzw on 16 bits", Kind::kGrey16, 1, kImageBadData},
      {"packbits on 24 bits", Kind::kRgb24, 2, kImageBadData},
      {"modified huffman on 24 bits", Kind::kRgb24, 3, kImageBadData},
      {"option 5", Kind::kBlackWhite, 5, kImageBadData},
      {"option -1", Kind::kBlackWhite, -1, kImageBadData},
      {"option 21 (single strip + 5)", Kind::kBlackWhite, 21, kImageBadData},
  };
  TempDir dir;
  for (const Refusal& c : cases) {
    ImageDesc image{};
    tjtest::makePicture(c.kind, 9, 5, &image);
    const std::string path = dir.path("refused.tif");
    EXPECT_EQ(saveTiff(path.c_str(), &image, c.option), c.expected) << c.name;
    EXPECT_FALSE(imgtest::fileExists(path)) << c.name;
    freeImage(&image);
  }
}

TEST(TiffWriter, UnwritableTargetIsMinus10) {
  TempDir dir;
  ImageDesc image{};
  tjtest::makePicture(Kind::kBlackWhite, 9, 5, &image);
  const std::string path = dir.path("missing-folder/x.tif");
  // A missing parent folder and a null path both give kImageCannotCreate.
  EXPECT_EQ(saveTiff(path.c_str(), &image, 4), kImageCannotCreate);
  EXPECT_EQ(saveTiff(nullptr, &image, 4), kImageCannotCreate);
  freeImage(&image);
}

// A disk that fills up: the write comes up short, the writer returns -3 and removes its file.
TEST(TiffWriter, ShortWriteIsMinus3AndLeavesNoFile) {
  if (!writeLimitSupported()) GTEST_SKIP() << "no file size limit on this platform";
  TempDir dir;
  ImageDesc image{};
  tjtest::makePicture(Kind::kRgb24, 300, 200, &image);
  for (int32_t option : {0, 1}) {
    const std::string path = dir.path("full.tif");
    // A 4000-byte limit cuts off both the uncompressed (option 0) and the LZW (option 1) file.
    // Each write must fail and its file must be removed.
    EXPECT_EQ(runWithWriteLimit(4000, [&] { return saveTiff(path.c_str(), &image, option); }),
              kImageWriteFailed)
        << option;
    EXPECT_FALSE(imgtest::fileExists(path)) << option;
  }
  freeImage(&image);
}

TEST(TiffWriter, InvalidPictureIsRefusedBeforeTheFile) {
  TempDir dir;
  ImageDesc empty{};
  const std::string path = dir.path("none.tif");
  // A zero-initialised ImageDesc is refused as kImageNotReadable, and no file appears.
  EXPECT_EQ(saveTiff(path.c_str(), &empty, 1), kImageNotReadable);
  EXPECT_FALSE(imgtest::fileExists(path));
}

}  // namespace
