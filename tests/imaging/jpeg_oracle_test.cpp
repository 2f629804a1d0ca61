// Files written by saveJpeg, decoded by djpeg and by Pillow and compared with the source
// within a tolerance that fits the quality; and, where the picture fills whole MCUs, compared
// byte for byte with cjpeg, which implements the same tables, colour conversion, sampling,
// integer DCT and Huffman optimisation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/writers.h"
#include "test_support.h"
#include "tiff_jpeg_support.h"

namespace {

using tjtest::Kind;

struct Picture {
  const char* name;
  Kind kind;
  int32_t width, height;
  bool subArea = false;  // write only an inner area starting at an odd column and row
};

// The palette picture changes colour at every pixel: 4:2:0 sampling averages that colour
// detail away at any quality, so its bound is at most this floor.
constexpr double kPixelColourDetailPsnr = 10;

const Picture kPictures[] = {
    {"grey 1x1", Kind::kGrey8, 1, 1},
    {"rgb 1x1", Kind::kRgb24, 1, 1},
    {"grey 15x17", Kind::kGrey8, 15, 17},
    {"rgb 15x17", Kind::kRgb24, 15, 17},
    {"palette 15x17", Kind::kPalette8, 15, 17},
    {"grey 16x16", Kind::kGrey8, 16, 16},
    {"rgb 16x16", Kind::kRgb24, 16, 16},
    {"grey 1920x1080", Kind::kGrey8, 1920, 1080},
    {"screen 1920x1080", Kind::kScreen24, 1920, 1080},
    {"rgb 40x30 area", Kind::kRgb24, 40, 30, true},
    {"grey 40x30 area", Kind::kGrey8, 40, 30, true},
};

struct Quality {
  int32_t quality;
  double minPsnr;  // dB, against the source, for these pictures
};

// Lowest measured on these pictures (the screen-like one): q1 9.8, q20 17.1, q50 24.1,
// q75 29.0, q95 37.6, q100 39.2 dB; the bounds leave a margin below.
const Quality kQualities[] = {{1, 9}, {20, 16}, {50, 21}, {75, 26}, {95, 33}, {100, 35}};

TEST(JpegOracle, DjpegAndPillowDecodeWithinTheQualitysTolerance) {
  imgtest::TempDir dir;
  std::vector<std::string> paths;
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> expected;
  std::vector<double> bounds;
  for (const Picture& p : kPictures) {
    ImageDesc image{};
    tjtest::makePicture(p.kind, p.width, p.height, &image);
    if (p.subArea) {
      image.startX = 3;
      image.endX = uint32_t(p.width) - 5;
      image.startY = 1;
      image.endY = uint32_t(p.height) - 4;
    }
    const std::vector<uint8_t> source = tjtest::expectedPixels(image);
    for (const Quality& q : kQualities) {
      for (int32_t mode : {2, 0}) {
        if (mode == 0 && q.quality != 75) continue;  // the standard tables once per picture
        const std::string name = std::string(p.name) + " q" + std::to_string(q.quality) + " mode " +
                                 std::to_string(mode);
        const std::string path = dir.path("j" + std::to_string(paths.size()) + ".jpg");
        ASSERT_EQ(saveJpeg(path.c_str(), &image, q.quality, mode, 96, 96), kImageOk) << name;
        paths.push_back(path);
        names.push_back(name);
        expected.push_back(source);
        bounds.push_back(p.kind == Kind::kPalette8 ? std::min(q.minPsnr, kPixelColourDetailPsnr)
                                                   : q.minPsnr);
      }
    }
    freeImage(&image);
  }

  const std::vector<tjtest::Decoded> pillow = tjtest::decodeWithPillow(paths);
  for (size_t i = 0; i < paths.size(); ++i) {
    const tjtest::Decoded djpeg = tjtest::decodeWithDjpeg(paths[i]);
    ASSERT_TRUE(djpeg.ok) << names[i] << ": " << djpeg.error;
    ASSERT_TRUE(pillow[i].ok) << names[i] << ": " << pillow[i].error;
    ASSERT_EQ(djpeg.pixels.size(), expected[i].size()) << names[i];
    ASSERT_EQ(pillow[i].pixels.size(), expected[i].size()) << names[i];
    const double byDjpeg = tjtest::psnr(djpeg.pixels, expected[i]);
    const double byPillow = tjtest::psnr(pillow[i].pixels, expected[i]);
    std::printf("%-32s PSNR djpeg %6.2f dB, Pillow %6.2f dB\n", names[i].c_str(), byDjpeg,
                byPillow);
    EXPECT_GE(byDjpeg, bounds[i]) << names[i];
    EXPECT_GE(byPillow, bounds[i]) << names[i];
  }
}

// A PPM or PGM of the picture, for cjpeg.
void writePnm(const std::string& path, const ImageDesc& image, bool grey) {
  const std::vector<uint8_t> rgb = tjtest::expectedPixels(image);
  const uint32_t w = image.endX - image.startX + 1, h = image.endY - image.startY + 1;
  std::string data =
      std::string(grey ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (size_t i = 0; i < rgb.size(); i += grey ? 3 : 1) data += char(rgb[i]);
  ASSERT_TRUE(imgtest::writeFile(path, std::vector<uint8_t>(data.begin(), data.end())));
}

TEST(JpegOracle, SameBytesAsCjpegOnWholeMcus) {
  const Picture pictures[] = {
      {"rgb 16x16", Kind::kRgb24, 16, 16},
      {"screen 320x240", Kind::kScreen24, 320, 240},
      {"grey 64x48", Kind::kGrey8, 64, 48},
  };
  imgtest::TempDir dir;
  for (const Picture& p : pictures) {
    ImageDesc image{};
    tjtest::makePicture(p.kind, p.width, p.height, &image);
    const bool grey = p.kind == Kind::kGrey8;
    const std::string pnm = dir.path("in.pnm");
    writePnm(pnm, image, grey);
    for (int32_t quality : {20, 75, 95, 100}) {
      for (int32_t mode : {0, 2}) {
        const std::string ours = dir.path("ours.jpg"), theirs = dir.path("cjpeg.jpg");
        ASSERT_EQ(saveJpeg(ours.c_str(), &image, quality, mode, 0, 0), kImageOk);
        std::string out;
        const std::string command = "cjpeg -quality " + std::to_string(quality) +
                                    (mode == 2 ? " -optimize" : "") + " -dct int -sample " +
                                    std::string(grey ? "1x1" : "2x2") + " -outfile '" + theirs +
                                    "' '" + pnm + "' 2>&1";
        ASSERT_EQ(imgtest::runCommand(command, &out), 0) << out;
        EXPECT_TRUE(imgtest::readFile(ours) == imgtest::readFile(theirs))
            << p.name << " q" << quality << " mode " << mode;
      }
    }
    freeImage(&image);
  }
}

}  // namespace
