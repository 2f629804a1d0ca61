// scrivel-convert end to end for JPEG and TIFF: BMP files made here go through the save
// pipeline (with -q and --g4), and the results are read by djpeg, Pillow and tiffinfo.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"
#include "tiff_jpeg_support.h"

namespace {

using imgtest::Bytes;
using tjtest::be16;
using tjtest::le16;
using tjtest::le32;

struct Colour {
  uint8_t r, g, b;
};

// A palette (1, 4, 8 bits) or true-colour (24 bits) BMP with an asymmetric pattern.
struct Source {
  uint16_t bits;
  int32_t width, height;
  std::vector<Colour> palette;

  // The index is (3x + 7y, plus 1 when x > y) modulo the palette size, so the pattern differs
  // across the diagonal. For example, x 2, y 1 with 16 colours gives 6 + 7 + 1 = 14.
  uint32_t index(int32_t x, int32_t y) const {
    const uint32_t n = uint32_t(palette.size());
    return uint32_t(x * 3 + y * 7 + (x > y ? 1 : 0)) % n;
  }
  Colour colour(int32_t x, int32_t y) const {
    if (bits <= 8) return palette[index(x, y)];
    // Red and green are ramps across the width and height. Blue, (x + 2y) * 3, wraps at 256: at
    // 130 by 70 the last pixel gives (129 + 138) * 3 = 801, which wraps to 33.
    return Colour{uint8_t(x * 255 / width), uint8_t(y * 255 / height), uint8_t((x + 2 * y) * 3)};
  }
  Bytes bmp() const {
    imgtest::BmpRecipe spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = bits;
    spec.xPels = spec.yPels = 3780;  // 96 dpi
    for (const Colour& c : palette) spec.palette.insert(spec.palette.end(), {c.b, c.g, c.r, 0});
    // Rows are padded to 4 bytes: 45 pixels at 1 bit need (45 + 31) / 32 * 4 = 8 bytes.
    const uint32_t rowBytes = (uint32_t(bits) * uint32_t(width) + 31) / 32 * 4;
    // BMP rows are stored bottom-up, so the top row is written last.
    for (int32_t y = height - 1; y >= 0; --y) {
      Bytes row(rowBytes, 0);
      for (int32_t x = 0; x < width; ++x) {
        if (bits == 24) {
          const Colour c = colour(x, y);
          row[3 * x] = c.b;
          row[3 * x + 1] = c.g;
          row[3 * x + 2] = c.r;
        } else {
          const uint32_t perByte = 8 / bits;
          // Pixels are packed from the most significant bits: at 4 bits an even x shifts by 4 and
          // an odd x by 0. At 1 bit, x 0 shifts by 7.
          const uint32_t shift = 8 - bits * (uint32_t(x) % perByte + 1);
          row[uint32_t(x) / perByte] |= uint8_t(index(x, y) << shift);
        }
      }
      spec.pixels.insert(spec.pixels.end(), row.begin(), row.end());
    }
    return imgtest::makeBmp(spec);
  }
  // Top-down rows of interleaved r, g, b, the layout the decoded pixels are compared with.
  std::vector<uint8_t> rgb() const {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const Colour c = colour(x, y);
        out.insert(out.end(), {c.r, c.g, c.b});
      }
    }
    return out;
  }
};

// The divisor n - 1 needs n to be at least 2. With 256 entries, v equals i exactly.
std::vector<Colour> greyRamp(int n) {
  std::vector<Colour> p;
  for (int i = 0; i < n; ++i) {
    const uint8_t v = uint8_t(i * 255 / (n - 1));
    p.push_back({v, v, v});
  }
  return p;
}

// Byte arithmetic wraps and spreads the colours. For example, i 3 gives (159, 168, 47).
std::vector<Colour> scattered(int n) {
  std::vector<Colour> p;
  for (int i = 0; i < n; ++i)
    p.push_back({uint8_t(i * 53), uint8_t(255 - i * 29), uint8_t(i * 101)});
  return p;
}

std::string convertTool() {
  const char* binary = std::getenv("SCV_BINARY_DIR");
  // Uses SCV_BINARY_DIR when it is set, or else the current folder.
  return std::string(binary ? binary : ".") + "/bin/scrivel-convert";
}

int convert(const std::string& arguments, std::string* output) {
  // Standard error is merged into the output, so the tool's messages appear in failure logs.
  return imgtest::runCommand(convertTool() + " " + arguments + " 2>&1", output);
}

// Reads the first IFD of a little-endian TIFF whose IFD offset is at byte 4. A SHORT (type 3)
// value sits in the low 16 bits of the value field, so it is masked. An absent tag gives ~0u.
uint32_t tiffTag(const std::vector<uint8_t>& file, uint32_t tag) {
  const uint32_t ifd = le32(file, 4);
  for (uint32_t i = 0; i < le16(file, ifd); ++i) {
    const size_t e = ifd + 2 + 12 * i;
    if (le16(file, e) == tag) return le32(file, e + 8) & (le16(file, e + 2) == 3 ? 0xFFFF : ~0u);
  }
  return ~0u;
}

struct TiffCase {
  const char* name;
  Source source;
  const char* options;
  uint32_t compression, photometric;
};

TEST(ConvertTiffJpeg, TiffFilesReadBackPixelForPixel) {
  // Compression 5 is LZW and 4 is CCITT Group 4. Photometric 0 to 3 are WhiteIsZero, BlackIsZero,
  // RGB and palette. --g4 gives 0 for either 1-bit palette order, while the LZW 1-bit case keeps
  // 1, and 4-bit output stays LZW.
  const TiffCase cases[] = {
      {"1 bit white-black, LZW", {1, 45, 13, {{255, 255, 255}, {0, 0, 0}}}, "", 5, 1},
      {"1 bit white-black, --g4", {1, 45, 13, {{255, 255, 255}, {0, 0, 0}}}, "--g4", 4, 0},
      {"1 bit black-white, --g4", {1, 300, 40, {{0, 0, 0}, {255, 255, 255}}}, "--g4", 4, 0},
      {"4 bits, 16 colours", {4, 29, 11, scattered(16)}, "", 5, 3},
      {"4 bits, --g4 has no effect", {4, 29, 11, scattered(16)}, "--g4", 5, 3},
      {"8 bits, 256 colours", {8, 61, 23, scattered(256)}, "", 5, 3},
      {"8 bits grey", {8, 61, 23, greyRamp(256)}, "", 5, 1},
      {"24 bits", {24, 130, 70, {}}, "", 5, 2},
  };
  imgtest::TempDir dir;
  std::vector<std::string> outputs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TiffCase& c = cases[i];
    const std::string in = dir.path("in" + std::to_string(i) + ".bmp");
    const std::string out = dir.path("out" + std::to_string(i) + ".tif");
    ASSERT_TRUE(imgtest::writeFile(in, c.source.bmp()));
    std::string text;
    ASSERT_EQ(convert(std::string(c.options) + " " + in + " " + out, &text), 0) << c.name << text;
    const std::vector<uint8_t> file = imgtest::readFile(out);
    EXPECT_EQ(tiffTag(file, 259), c.compression) << c.name;
    EXPECT_EQ(tiffTag(file, 262), c.photometric) << c.name;
    if (c.photometric == 3) {
      EXPECT_NE(tiffTag(file, 320), ~0u) << c.name;  // ColorMap present
    }
    int status = -1;
    const std::string info = tjtest::tiffinfo(out, &status);
    EXPECT_EQ(status, 0) << c.name << info;
    // "arning" and "rror" match both the capitalised and the lower-case words.
    EXPECT_EQ(info.find("arning"), std::string::npos) << c.name << info;
    EXPECT_EQ(info.find("rror"), std::string::npos) << c.name << info;
    outputs.push_back(out);
  }
  // All files are decoded in one call. The results are taken in the order of outputs, so entry i
  // belongs to cases[i].
  const std::vector<tjtest::Decoded> decoded = tjtest::decodeWithPillow(outputs);
  for (size_t i = 0; i < decoded.size(); ++i) {
    ASSERT_TRUE(decoded[i].ok) << cases[i].name << decoded[i].error;
    EXPECT_TRUE(decoded[i].pixels == cases[i].source.rgb()) << cases[i].name;
  }
}

struct JpegCase {
  const char* name;
  Source source;
  int32_t quality;
  // The first luminance quantisation value expected for the case's quality.
  uint32_t firstLuma;
  uint8_t frame;  // C0 or C1
  uint32_t components;
  double minPsnr;
};

TEST(ConvertTiffJpeg, JpegFilesFollowTheQualityAndDecode) {
  const JpegCase cases[] = {
      {"24 bits -q 20", {24, 40, 30, {}}, 20, 40, 0xC1, 3, 25},
      {"24 bits -q 95", {24, 40, 30, {}}, 95, 2, 0xC0, 3, 29},
      {"8 bits grey -q 75", {8, 33, 17, greyRamp(256)}, 75, 8, 0xC0, 1, 28},
      // A black-and-white capture becomes a grey JPEG: black 0, white 255.
      {"1 bit -q 100", {1, 33, 17, {{0, 0, 0}, {255, 255, 255}}}, 100, 1, 0xC0, 1, 40},
  };
  imgtest::TempDir dir;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const JpegCase& c = cases[i];
    const std::string in = dir.path("in" + std::to_string(i) + ".bmp");
    const std::string out = dir.path("out" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(imgtest::writeFile(in, c.source.bmp()));
    std::string text;
    ASSERT_EQ(convert("-q " + std::to_string(c.quality) + " " + in + " " + out, &text), 0)
        << c.name << text;
    const std::vector<uint8_t> f = imgtest::readFile(out);
    ASSERT_GT(f.size(), 100u) << c.name;
    // Bytes 13 to 17 of the JFIF header are the units byte and the two big-endian densities: 2
    // SOI, 2 marker, 2 length, 5 identifier and 2 version bytes come before them.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 13, f.begin() + 18),
              (std::vector<uint8_t>{1, 0, 96, 0, 96}))
        << c.name;                    // 3780 pixels per metre: 96 dpi
    // Byte 24 holds the precision and table id: 20 bytes of SOI and APP0, then 2 bytes of marker
    // and 2 of length. A value of 0x10 means 16-bit entries, so the first value takes two bytes.
    const bool wide = f[24] == 0x10;  // DQT right after the 20-byte SOI and APP0
    EXPECT_EQ(wide ? be16(f, 25) : f[25], c.firstLuma) << c.name;
    size_t sof = 0;
    // Steps from offset 20 over each segment's 2-byte marker plus its big-endian length, stopping
    // at the first SOF0 or SOF1.
    for (size_t k = 20; k + 1 < f.size() && sof == 0; k += 2 + be16(f, k + 2)) {
      if (f[k + 1] == 0xC0 || f[k + 1] == 0xC1) sof = k;
    }
    ASSERT_NE(sof, 0u) << c.name;
    EXPECT_EQ(f[sof + 1], c.frame) << c.name;
    // The component count sits 9 bytes in: 2 marker, 2 length, 1 precision, 2 height and 2 width.
    EXPECT_EQ(f[sof + 9], c.components) << c.name;
    const tjtest::Decoded djpeg = tjtest::decodeWithDjpeg(out);
    const std::vector<tjtest::Decoded> pillow = tjtest::decodeWithPillow({out});
    ASSERT_TRUE(djpeg.ok) << c.name << djpeg.error;
    ASSERT_TRUE(pillow[0].ok) << c.name << pillow[0].error;
    // Both decoders must reach the case's minimum PSNR against the source's exact RGB.
    EXPECT_GE(tjtest::psnr(djpeg.pixels, c.source.rgb()), c.minPsnr) << c.name;
    EXPECT_GE(tjtest::psnr(pillow[0].pixels, c.source.rgb()), c.minPsnr) << c.name;
  }
}

}  // namespace
