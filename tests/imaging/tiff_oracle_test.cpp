// Files written by saveTiff, read back by libtiff's tiffinfo (which must report no error or
// warning while reading every strip) and by Pillow, and compared pixel for pixel with the
// source picture.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "imaging/writers.h"
#include "test_support.h"
#include "tiff_jpeg_support.h"

namespace {

using tjtest::Kind;

// One oracle case. The case names pair option 0..4 with none, LZW, PackBits, modified Huffman and
// Group 4, and adding 16 with a single strip; option goes to saveTiff unchanged.
struct TiffCase {
  const char* name;
  Kind kind;
  int32_t width, height;
  int32_t option;
  bool subArea;  // write only an inner area starting at an odd column
};

const TiffCase kCases[] = {
    {"bw 1x1 none", Kind::kBlackWhite, 1, 1, 0, false},
    {"bw 33x17 lzw", Kind::kBlackWhite, 33, 17, 1, false},
    {"wb 61x23 lzw", Kind::kWhiteBlack, 61, 23, 1, false},
    {"bw 70x40 packbits", Kind::kBlackWhite, 70, 40, 2, false},
    {"wb 300x20 modified huffman", Kind::kWhiteBlack, 300, 20, 3, false},
    {"bw 100x100 group 4", Kind::kBlackWhite, 100, 100, 4, false},
    {"wb 100x100 group 4", Kind::kWhiteBlack, 100, 100, 4, false},
    {"bw 6000x40 group 4, runs over 2560, 2 strips", Kind::kBlackWhite, 6000, 40, 4, false},
    {"bw 1500x300 group 4, many strips", Kind::kBlackWhite, 1500, 300, 4, false},
    {"bw 1500x300 group 4, one strip", Kind::kBlackWhite, 1500, 300, 4 + 16, false},
    {"bw 1500x300 lzw, many strips", Kind::kBlackWhite, 1500, 300, 1, false},
    {"bw 77x29 area lzw", Kind::kBlackWhite, 77, 29, 1, true},
    {"wb 77x29 area group 4", Kind::kWhiteBlack, 77, 29, 4, true},
    {"grey 45x31 none", Kind::kGrey8, 45, 31, 0, false},
    {"grey 300x200 lzw, 4 strips", Kind::kGrey8, 300, 200, 1, false},
    {"grey 300x200 lzw, one strip", Kind::kGrey8, 300, 200, 1 + 16, false},
    {"grey 50x40 packbits", Kind::kGrey8, 50, 40, 2, false},
    {"palette 127x93 lzw", Kind::kPalette8, 127, 93, 1, false},
    {"palette 40x30 packbits", Kind::kPalette8, 40, 30, 2, false},
    {"palette 200x100 none, 2 strips", Kind::kPalette8, 200, 100, 0, false},
    {"grey16 70x50 none", Kind::kGrey16, 70, 50, 0, false},
    {"grey16 200x100 none, 3 strips", Kind::kGrey16, 200, 100, 0, false},
    {"rgb 1x1 lzw", Kind::kRgb24, 1, 1, 1, false},
    {"rgb 37x19 none", Kind::kRgb24, 37, 19, 0, false},
    {"rgb 130x70 lzw", Kind::kRgb24, 130, 70, 1, false},
    {"rgb 1000x20 lzw, 4 strips", Kind::kRgb24, 1000, 20, 1, false},
    {"rgb 61x40 area none", Kind::kRgb24, 61, 40, 0, true},
    {"screen 1920x1080 lzw", Kind::kScreen24, 1920, 1080, 1, false},
    {"screen 1920x1080 lzw, one strip", Kind::kScreen24, 1920, 1080, 1 + 16, false},
};

// Case-insensitive search anywhere in the text, so any line containing "error" or "warning" fails
// the case, whatever kind of line it is.
bool mentionsTrouble(const std::string& text) {
  std::string lower;
  for (char c : text) lower += char(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("error") != std::string::npos || lower.find("warning") != std::string::npos;
}

// All files are written and checked with tiffinfo first, then decoded by Pillow in one run.
// decoded[i] lines up with kCases[i] because paths keep the table order.
TEST(TiffOracle, LibtiffAndPillowReadEveryPixel) {
  imgtest::TempDir dir;
  std::vector<std::string> paths;
  std::vector<std::vector<uint8_t>> expected;
  std::vector<uint32_t> widths, heights;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const TiffCase& c = kCases[i];
    ImageDesc image{};
    tjtest::makePicture(c.kind, c.width, c.height, &image);
    // Inner area of columns 3..width-2 and rows 2..height-4: 77x29 gives 73 by 24 pixels, starting
    // at an odd column.
    if (c.subArea) {
      image.startX = 3;
      image.endX = uint32_t(c.width) - 2;
      image.startY = 2;
      image.endY = uint32_t(c.height) - 4;
    }
    // Naming files by index keeps them distinct in the one directory.
    const std::string path = dir.path("t" + std::to_string(i) + ".tif");
    ASSERT_EQ(saveTiff(path.c_str(), &image, c.option), kImageOk) << c.name;
    paths.push_back(path);
    // Taken before freeImage, from the same area saveTiff just wrote.
    expected.push_back(tjtest::expectedPixels(image));
    widths.push_back(image.endX - image.startX + 1);
    heights.push_back(image.endY - image.startY + 1);
    freeImage(&image);

    int status = -1;
    const std::string info = tjtest::tiffinfo(path, &status);
    EXPECT_EQ(status, 0) << c.name << "\n" << info;
    EXPECT_FALSE(mentionsTrouble(info)) << c.name << "\n" << info;
  }

  const std::vector<tjtest::Decoded> decoded = tjtest::decodeWithPillow(paths);
  for (size_t i = 0; i < decoded.size(); ++i) {
    const tjtest::Decoded& d = decoded[i];
    ASSERT_TRUE(d.ok) << kCases[i].name << ": " << d.error;
    // Only 16-bit grey stays 16 bits; 1-bit, palette and 8-bit grey pictures are compared as R, G,
    // B.
    EXPECT_EQ(d.mode, kCases[i].kind == Kind::kGrey16 ? "grey16" : "rgb") << kCases[i].name;
    EXPECT_EQ(d.width, widths[i]) << kCases[i].name;
    EXPECT_EQ(d.height, heights[i]) << kCases[i].name;
    // Compared inside EXPECT_TRUE so a mismatch reports only the case name, not both vectors.
    EXPECT_TRUE(d.pixels == expected[i]) << kCases[i].name;
  }
}

}  // namespace
