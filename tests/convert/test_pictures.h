#pragma once
// Small asymmetric pictures for the writer tests, and file helpers.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

enum class PictureKind { kBlackWhite, kWhiteBlack, kGrey, kColours16, kColours256, kTrueColour };

struct PictureCase {
  const char* name;
  PictureKind kind;
  int32_t width;
  int32_t height;
};

// Allocates and fills `image` (the caller frees it): flat areas, a diagonal edge, stripes and
// pseudo-random detail, so that rows differ and a flip or a swap shows.
void makePicture(const PictureCase& c, ImageDesc* image);

// Red, green, blue of every pixel of the image's area, top row first.
std::vector<uint8_t> expectedRgb(const ImageDesc& image);

std::vector<uint8_t> readFile(const std::string& path);
bool fileExists(const std::string& path);
// A fresh folder for one test program's files.
std::string scratchFolder(const std::string& name);
