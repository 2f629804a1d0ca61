#pragma once
// Pictures and peer decoders for the JPEG and TIFF writer tests.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace tjtest {

enum class Kind {
  kBlackWhite,  // 1 bit, palette black, white
  kWhiteBlack,  // 1 bit, palette white, black
  kGrey8,       // 8 bits, grey ramp, flagged grey
  kPalette8,    // 8 bits, 256 scattered colours
  kGrey16,      // 16 bits
  kRgb24,       // 24 bits, detailed
  kScreen24     // 24 bits, like a screenshot: flat panels, text-like strokes
};

// Allocates and fills `image` (the caller frees it). Rows and columns all differ, so flips
// and swaps show.
void makePicture(Kind kind, int32_t width, int32_t height, ImageDesc* image);

// The area's pixels, top row first: R, G, B bytes, or little-endian 16-bit values at 16 bits.
std::vector<uint8_t> expectedPixels(const ImageDesc& image);

struct Decoded {
  bool ok = false;
  std::string error;
  std::string mode;  // "rgb" or "grey16"
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

#ifndef _WIN32
// Pillow (through tiff_jpeg_decode.py), one run for all files, in the order given.
std::vector<Decoded> decodeWithPillow(const std::vector<std::string>& files);
// djpeg to a PNM file; grey output is widened to R, G, B.
Decoded decodeWithDjpeg(const std::string& file);
// tiffinfo -D (reads every strip); returns its whole output, standard error included.
std::string tiffinfo(const std::string& file, int* status);
#endif

// Peak signal-to-noise ratio in dB of two equally long byte sequences (99 when equal).
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Little-endian and big-endian readers over a byte vector.
uint32_t le16(const std::vector<uint8_t>& b, size_t at);
uint32_t le32(const std::vector<uint8_t>& b, size_t at);
uint32_t be16(const std::vector<uint8_t>& b, size_t at);

}  // namespace tjtest
