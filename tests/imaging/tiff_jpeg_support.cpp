/*
 * Builds deterministic test pictures in ImageDesc buffers and works out the bytes a decoder should
 * return for a picture's selected area. On non-Windows hosts it also runs outside decoders through
 * imgtest::runCommand. makePicture allocates with allocImage and writes rows through rowOf, which
 * stores them bottom-up. expectedPixels reads the inclusive startX..endX, startY..endY area back
 * through imgtest::imageRow, top row first. psnr and the byte readers let tests compare decoded
 * output and check raw file fields.
 */
#include "tiff_jpeg_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "test_support.h"

namespace tjtest {
namespace {

// Rows are stored bottom-up: picture row y is stored row biHeight - 1 - y, so with a height of 5,
// row 0 is the fifth stored row.
uint8_t* rowOf(ImageDesc* image, uint32_t y) {
  return image->bits + size_t(image->rowBytes) * (uint32_t(image->header->biHeight) - 1 - y);
}

// For a long-run row, width 33 and y 3 give (291 + 13) % 34 = 32, so 32 of the 33 pixels are set.
// The other rows mix a 7-column pattern with the side of the diagonal x == y that the pixel lies
// on.
bool blackWhiteBit(int32_t x, int32_t y, int32_t width) {
  // Every third row is one long run (up to the whole width), the others short mixed runs.
  if (y % 3 == 0) return x < (y * 97 + 13) % (width + 1);
  return (((x * 3 + y * 5) % 7) < 3) != (x > y);
}

// Writes one pixel blue first, the stored order. The panels repeat every 640 columns and 360 rows,
// and text strokes skip columns 48..53 of every 54 to leave gaps between words.
void fillScreen(int32_t x, int32_t y, uint8_t* bgr) {
  uint8_t r = 236, g = 233, b = 216;  // window background
  if (y < 30) {                       // title bar with a gradient
    r = uint8_t(10 + x % 200);
    g = 36;
    b = uint8_t(106 + (x / 8) % 100);
  } else if (x % 640 < 200 && y % 360 > 60) {  // side panels
    r = 255;
    g = 255;
    b = 255;
  }
  // Lines of text: dark strokes in 8 of every 16 rows, gaps between words.
  const bool textRow = y > 40 && y % 16 >= 4 && y % 16 < 12;
  if (textRow && (x / 6) % 9 != 8 && ((x * 7 + y * 3) % 11) < 4) r = g = b = 20;
  bgr[0] = b;
  bgr[1] = g;
  bgr[2] = r;
}

}  // namespace

// Picks 1, 8, 16 or 24 bits from the kind; an allocation failure aborts the test run. Only the two
// kinds below set a palette, and the others keep whatever allocImage left.
void makePicture(Kind kind, int32_t width, int32_t height, ImageDesc* image) {
  int32_t bits = 24;
  if (kind == Kind::kBlackWhite || kind == Kind::kWhiteBlack) bits = 1;
  if (kind == Kind::kGrey8 || kind == Kind::kPalette8) bits = 8;
  if (kind == Kind::kGrey16) bits = 16;
  if (allocImage(image, width, height, bits) != kImageOk) std::abort();
  if (kind == Kind::kWhiteBlack) {
    image->palette[0] = RgbQuad{255, 255, 255, 0};
    image->palette[1] = RgbQuad{0, 0, 0, 0};
    image->imageType = 0;
  }
  if (kind == Kind::kPalette8) {
    for (int i = 0; i < 256; ++i) {
      // Truncating to 8 bits scatters neighbouring indices: index 3 gets 252, 17 and 111.
      image->palette[i] = RgbQuad{uint8_t(255 - i), uint8_t(i * 91), uint8_t(i * 37), 0};
    }
    image->imageType = 0;
  }
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = rowOf(image, uint32_t(y));
    for (int32_t x = 0; x < width; ++x) {
      switch (kind) {
        case Kind::kBlackWhite:
        case Kind::kWhiteBlack:
          // Column 0 is the most significant bit: x 10 sets mask 0x20 in byte 1.
          if (blackWhiteBit(x, y, width)) row[x / 8] |= uint8_t(0x80 >> (x % 8));
          break;
        case Kind::kGrey8:
          row[x] = uint8_t(x * 7 + y * 13 + (x * y) % 11);
          break;
        case Kind::kPalette8:
          row[x] = uint8_t(x * 5 + y * 3 + (x / 7) * (y / 5));
          break;
        case Kind::kGrey16: {
          // Stored low byte first: x 1, y 1 gives 1289, which is written as bytes 0x09, 0x05.
          const uint32_t v = uint32_t(x * 257 + y * 1031 + (x * y) % 97) & 0xFFFF;
          row[2 * x] = uint8_t(v);
          row[2 * x + 1] = uint8_t(v >> 8);
          break;
        }
        case Kind::kRgb24:
          row[3 * x] = uint8_t((x * y) / 7 + x);                // blue
          row[3 * x + 1] = uint8_t(y * 255 / (height + 1));     // green
          row[3 * x + 2] = uint8_t(x * 255 / (width + 1) + y);  // red
          break;
        case Kind::kScreen24:
          fillScreen(x, y, row + 3 * x);
          break;
      }
    }
  }
}

// 16-bit samples are copied as stored, and 24-bit pixels are reversed from B, G, R to R, G, B.
// 8-bit and 1-bit indices are expanded to R, G, B through the palette.
std::vector<uint8_t> expectedPixels(const ImageDesc& image) {
  std::vector<uint8_t> out;
  const uint32_t bits = image.header->biBitCount;
  for (uint32_t y = image.startY; y <= image.endY; ++y) {
    const uint8_t* row = imgtest::imageRow(image, y);
    for (uint32_t x = image.startX; x <= image.endX; ++x) {
      if (bits == 16) {
        out.push_back(row[2 * x]);
        out.push_back(row[2 * x + 1]);
        continue;
      }
      if (bits == 24) {
        out.push_back(row[3 * x + 2]);
        out.push_back(row[3 * x + 1]);
        out.push_back(row[3 * x]);
        continue;
      }
      // Any depth but 8 is read as 1 bit, most significant bit first, matching makePicture.
      const uint32_t index = bits == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
      const RgbQuad q = image.palette[index];
      out.push_back(q.rgbRed);
      out.push_back(q.rgbGreen);
      out.push_back(q.rgbBlue);
    }
  }
  return out;
}

#ifndef _WIN32
namespace {

std::string run(const std::string& command, int* status) {
  std::string out;
  const int rc = imgtest::runCommand(command, &out);
  if (status != nullptr) *status = rc;
  return out;
}

std::string sourceDir() {
  const char* source = std::getenv("SCV_SOURCE_DIR");
  return source != nullptr ? source : ".";
}

}  // namespace

// One interpreter run handles all files, with standard error merged into the output. Each answer
// line holds name, mode, width and height, or a name and "error". Pixels come from the file the
// script writes at the name plus ".pillow", and missing lines fail the remaining entries.
std::vector<Decoded> decodeWithPillow(const std::vector<std::string>& files) {
  std::string command = "/usr/bin/python3 " + sourceDir() + "/tests/imaging/tiff_jpeg_decode.py";
  for (const std::string& f : files) command += " '" + f + "'";
  std::istringstream lines(run(command + " 2>&1", nullptr));
  std::vector<Decoded> result(files.size());
  std::string line;
  for (Decoded& d : result) {
    if (!std::getline(lines, line)) {
      d.error = "no answer from Pillow";
      continue;
    }
    std::istringstream words(line);
    std::string name;
    words >> name >> d.mode;
    if (d.mode == "error") {
      d.error = line;
      continue;
    }
    words >> d.width >> d.height;
    d.pixels = imgtest::readFile(name + ".pillow");
    d.ok = true;
  }
  return result;
}

// error holds djpeg's own output until success clears it.
Decoded decodeWithDjpeg(const std::string& file) {
  Decoded d;
  int status = 0;
  const std::string pnm = file + ".djpeg.pnm";
  d.error = run("djpeg -pnm -outfile '" + pnm + "' '" + file + "' 2>&1", &status);
  if (status != 0) return d;
  const std::vector<uint8_t> data = imgtest::readFile(pnm);
  // P5 or P6, width, height, maxval 255, one whitespace byte, samples.
  std::string head(data.begin(), data.begin() + std::min<size_t>(data.size(), 64));
  std::istringstream words(head);
  std::string magic;
  uint32_t maxval = 0;
  words >> magic >> d.width >> d.height >> maxval;
  // tellg stops on the whitespace after maxval, so +1 skips it. For an 11-byte header "P6", "4 2",
  // "255", each line ended by a newline, reading stops at byte 10, and 4 * 2 * 3 = 24 samples then
  // need a 35-byte file.
  const size_t start = size_t(words.tellg()) + 1;
  const size_t samples = size_t(d.width) * d.height * (magic == "P6" ? 3 : 1);
  if ((magic != "P5" && magic != "P6") || maxval != 255 || data.size() != start + samples) {
    d.error = "unexpected djpeg output " + magic;
    return d;
  }
  d.mode = "rgb";
  if (magic == "P6") {
    d.pixels.assign(data.begin() + long(start), data.end());
  } else {
    for (size_t i = start; i < data.size(); ++i) d.pixels.insert(d.pixels.end(), 3, data[i]);
  }
  d.ok = true;
  d.error.clear();
  return d;
}

std::string tiffinfo(const std::string& file, int* status) {
  return run("tiffinfo -D '" + file + "' 2>&1", status);
}
#endif

// Mean squared error over all bytes, turned into decibels: four bytes each off by one give 10 *
// log10(65025), about 48.1.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = double(a[i]) - double(b[i]);
    sum += d * d;
  }
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

uint32_t le16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8;
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}
uint32_t be16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] << 8 | b[at + 1];
}

}  // namespace tjtest
