// The image library against real peers: BMP files written by Pillow and ImageMagick (and
// an RLE4 file decoded by Pillow) must load with identical pixels, and BMP files written by
// SavePicture must open in Pillow and ImageMagick with identical pixels and resolution.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "imaging/bmp_reader.h"
#include "imaging/capture_dib.h"
#include "imaging/image.h"
#include "imaging/save_picture.h"
#include "test_support.h"

namespace {

using imgtest::Bytes;
using imgtest::runCommand;
using imgtest::TempDir;

// The helper script is taken from SCV_SOURCE_DIR, or from the current directory when that variable
// is unset.
std::string oracleScript() {
  const char* source = std::getenv("SCV_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/tests/imaging/oracle.py";
}

// Single quotes keep a path with spaces as one shell argument.
std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

// RGB bytes of an ImageDesc's rows, top first, through its palette where it has one.
Bytes imageRgb(const ImageDesc& image) {
  Bytes out;
  // Rows are fetched through imgtest::imageRow, so the top-first order depends on that helper and
  // not on this loop.
  const uint32_t width = static_cast<uint32_t>(image.header->biWidth);
  const uint32_t height = static_cast<uint32_t>(image.header->biHeight);
  const uint32_t bits = image.header->biBitCount;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = imgtest::imageRow(image, y);
    for (uint32_t x = 0; x < width; ++x) {
      // Stored order is blue, green, red, so it is reversed to RGB.
      if (bits == 24) {
        out.insert(out.end(), {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]});
        continue;
      }
      // Only 8- and 1-bit palettes are handled here. One-bit pixels take the high bit first: x =
      // 10 reads byte 1 shifted right by 7 - 2 = 5.
      const uint32_t index = bits == 8 ? row[x] : (row[x >> 3] >> (7 - (x & 7))) & 1;
      const RgbQuad& e = image.palette[index];
      out.insert(out.end(), {e.rgbRed, e.rgbGreen, e.rgbBlue});
    }
  }
  return out;
}

// RGB bytes of a working picture, top row first, read the plain way: index per pixel.
Bytes pictureRgb(const CaptureDib& dib) {
  Bytes out;
  const int32_t width = dib.header->biWidth, height = dib.header->biHeight;
  const uint32_t bits = dib.header->biBitCount;
  // Rows round up to whole 32-bit words: 11 pixels at 4 bits is 44 bits, which is 2 words, or 8
  // bytes.
  const uint32_t rowBytes = ((width * bits + 31) / 32) * 4;
  const RgbQuad* palette = captureDibPalette(&dib);
  for (int32_t y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so y = 0 reads the last stored row.
    const uint8_t* row = dib.pixels + (height - 1 - y) * rowBytes;
    for (int32_t x = 0; x < width; ++x) {
      if (bits == 24) {
        out.insert(out.end(), {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]});
        continue;
      }
      const uint32_t bitPos = x * bits;
      // Packed indices for any depth below 8: at 4 bits, x = 3 gives bit 12, byte 1, shift 8 - 4 -
      // 4 = 0, mask 15, which is the low nibble.
      const uint32_t index = (row[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
      const RgbQuad& e = palette[index];
      out.insert(out.end(), {e.rgbRed, e.rgbGreen, e.rgbBlue});
    }
  }
  return out;
}

// Comparing as hex strings makes a mismatch print as readable text.
std::string hex(const Bytes& b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t v : b) {
    s += digits[v >> 4];
    s += digits[v & 15];
  }
  return s;
}

// The script's make step writes the peer files and files.txt, which lists each name with its bit
// count; each file has a .rgb reference beside it.
TEST(PeerFiles, LoadWithIdenticalPixels) {
  TempDir dir;
  std::string output;
  ASSERT_EQ(runCommand("/usr/bin/python3 " + quoted(oracleScript()) + " make " + quoted(dir.dir()) +
                           " 2>&1",
                       &output),
            0)
      << output;
  std::ifstream list(dir.path("files.txt"));
  std::string name;
  int bits = 0;
  int files = 0;
  while (list >> name >> bits) {
    SCOPED_TRACE(name);
    ++files;
    const std::string path = dir.path(name);
    BitmapInfoHeader info{};
    ASSERT_EQ(readBmpInfo(path.c_str(), &info), 0);
    EXPECT_EQ(info.biBitCount, bits);
    // Loaded depth: 1 stays 1, other depths below 16 load as 8, and anything from 16 up loads as
    // 24.
    const int32_t depth = bits == 1 ? 1 : bits < 16 ? 8 : 24;
    ImageDesc image{};
    ASSERT_EQ(allocImage(&image, info.biWidth, info.biHeight, depth), 0);
    ASSERT_EQ(loadBmp(path.c_str(), &image), 0);
    EXPECT_EQ(hex(imageRgb(image)), hex(imgtest::readFile(path + ".rgb")));
    freeImage(&image);
  }
  // The count catches a script that wrote fewer files, which the loop alone would pass.
  EXPECT_EQ(files, 14);
}

// Resolution is in pixels per metre, and the pixels are RGB bytes in hex.
struct Decoded {
  int width = 0, height = 0;
  long xPels = 0, yPels = 0;
  std::string rgbHex;
};

Decoded decodeWithPillow(const std::string& path) {
  Decoded d;
  std::string output;
  EXPECT_EQ(
      runCommand("/usr/bin/python3 " + quoted(oracleScript()) + " decode " + quoted(path), &output),
      0);
  std::istringstream in(output);
  in >> d.width >> d.height >> d.xPels >> d.yPels >> d.rgbHex;
  return d;
}

Decoded decodeWithImageMagick(const std::string& path) {
  Decoded d;
  std::string info, pixels;
  EXPECT_EQ(runCommand("identify -units PixelsPerCentimeter -format '%w %h %x %y' " + quoted(path),
                       &info),
            0);
  std::istringstream in(info);
  double x = 0, y = 0;
  in >> d.width >> d.height >> x >> y;
  // identify reports pixels per centimetre, so 37.8 times 100, rounded, gives 3780 again.
  d.xPels = std::lround(x * 100);
  d.yPels = std::lround(y * 100);
  EXPECT_EQ(runCommand("convert " + quoted(path) + " -depth 8 rgb:-", &pixels), 0);
  d.rgbHex = hex(Bytes(pixels.begin(), pixels.end()));
  return d;
}

// For each depth an 11x6 picture with arbitrary pixel bytes and palette is saved. Both peers must
// report its size, its resolution and the pixels read back by pictureRgb.
TEST(SavedBmp, OpensInPeersWithIdenticalPixelsAndResolution) {
  TempDir dir;
  for (int32_t bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    CaptureDib dib{};
    const int32_t width = 11, height = 6;
    ASSERT_EQ(AllocCaptureDib(&dib, width, height, bits), 0);
    dib.header->biXPelsPerMeter = 3780;
    dib.header->biYPelsPerMeter = 2835;
    const uint32_t rowBytes = ((width * bits + 31) / 32) * 4;
    // The pad bytes at the end of each row are filled as well; only the pixel bits are compared.
    for (uint32_t i = 0; i < rowBytes * height; ++i) dib.pixels[i] = uint8_t(i * 73 + 5);
    RgbQuad* palette = captureDibPalette(&dib);
    for (uint32_t i = 0; i < captureDibPaletteBytes(bits) / 4; ++i) {
      palette[i] = RgbQuad{uint8_t(i * 7 + 3), uint8_t(250 - i), uint8_t(i * 11 + 60), 0};
    }
    const std::string path = dir.path(imgtest::numbered("saved", bits, ".bmp"));
    ASSERT_EQ(SavePicture(&dib, path.c_str(), SaveOptions{75, false}), 0);
    // The expected pixels are read from the working picture itself, independently of the BMP
    // writer.
    const std::string expected = hex(pictureRgb(dib));
    for (const Decoded& d : {decodeWithPillow(path), decodeWithImageMagick(path)}) {
      EXPECT_EQ(d.width, width);
      EXPECT_EQ(d.height, height);
      EXPECT_EQ(d.xPels, 3780);
      EXPECT_EQ(d.yPels, 2835);
      EXPECT_EQ(d.rgbHex, expected);
    }
    FreeCaptureDib(&dib);
  }
}

}  // namespace
