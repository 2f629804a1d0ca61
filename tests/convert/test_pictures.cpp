/*
 * Builds deterministic test pictures in each kind, works out the RGB bytes a decoder should give
 * back, and supplies file helpers and per-process scratch folders that are deleted at exit.
 * makePicture allocates through allocImage, sets the palette for kinds that define one, and fills
 * rows top-down through rowOf, which maps picture row y onto bottom-up storage. expectedRgb reads
 * back through the same mapping over the inclusive area from startX, startY to endX, endY, so both
 * agree on orientation and bit order.
 */
#include "test_pictures.h"

#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

uint32_t depthOf(PictureKind kind) {
  switch (kind) {
    case PictureKind::kBlackWhite:
    case PictureKind::kWhiteBlack:
      return 1;
    case PictureKind::kTrueColour:
      return 24;
    default:
      return 8;
  }
}

uint32_t levelsOf(PictureKind kind) {
  switch (kind) {
    case PictureKind::kBlackWhite:
    case PictureKind::kWhiteBlack:
      return 2;
    case PictureKind::kColours16:
      return 16;
    default:
      return 256;
  }
}

// A value 0..levels-1 for picture position (x, y): left quarter flat, a diagonal edge,
// vertical stripes and a noisy lower right part.
uint32_t patternValue(uint32_t x, uint32_t y, uint32_t levels, uint32_t salt) {
  if (x * 4 < y) return (salt + 1) % levels;
  if (x < 3) return 0;
  if (y % 5 == 1) return (x / 2 + salt) % levels;
  uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (salt * 83492791u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h % levels;
}

uint8_t* rowOf(const ImageDesc& image, uint32_t y) {
  // Row 0 of the picture is the last stored row, so y counts from the top.
  return image.bits + size_t(image.rowBytes) * (uint32_t(image.header->biHeight) - 1 - y);
}

}  // namespace

void makePicture(const PictureCase& c, ImageDesc* image) {
  allocImage(image, c.width, c.height, int32_t(depthOf(c.kind)));
  const uint32_t levels = levelsOf(c.kind);
  switch (c.kind) {
    case PictureKind::kWhiteBlack:
      // The white-black kind puts white at index 0.
      image->palette[0] = RgbQuad{255, 255, 255, 0};
      image->palette[1] = RgbQuad{0, 0, 0, 0};
      image->imageType = 0;
      break;
    case PictureKind::kColours16:
    case PictureKind::kColours256:
      for (uint32_t i = 0; i < levels; ++i) {
        image->palette[i] =
            RgbQuad{uint8_t(i * 151 + 7), uint8_t(i * 91 + 3), uint8_t(255 - i * 37), 0};
      }
      image->colors = int32_t(levels);
      image->imageType = 0;
      break;
    default:
      break;
  }
  for (uint32_t y = 0; y < uint32_t(c.height); ++y) {
    uint8_t* row = rowOf(*image, y);
    for (uint32_t x = 0; x < uint32_t(c.width); ++x) {
      if (c.kind == PictureKind::kTrueColour) {
        row[3 * x] = uint8_t(patternValue(x, y, 256, 1));                // blue
        // For width 10, x 9 gives 229, so green never reaches 255.
        row[3 * x + 1] = uint8_t(x * 255 / uint32_t(c.width));           // green: gradient
        // Setting bit 0 from y gives every odd row an odd red value.
        row[3 * x + 2] = uint8_t(patternValue(x, y, 256, 2) | (y & 1));  // red
      } else if (levels == 2) {
        // Bits are packed most significant first; only pixels with value 1 are set in the row.
        if (patternValue(x, y, 2, 5)) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      } else {
        row[x] = uint8_t(patternValue(x, y, levels, 3));
      }
    }
  }
}

std::vector<uint8_t> expectedRgb(const ImageDesc& image) {
  std::vector<uint8_t> rgb;
  const uint32_t depth = image.header->biBitCount;
  // Both area bounds are inclusive, and the bytes come out top-down in red, green, blue order.
  for (uint32_t y = image.startY; y <= image.endY; ++y) {
    const uint8_t* row = rowOf(image, y);
    for (uint32_t x = image.startX; x <= image.endX; ++x) {
      if (depth == 24) {
        rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        continue;
      }
      // A 1-bit index is read most significant bit first, matching makePicture.
      const uint32_t index = depth == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
      const RgbQuad q = image.palette[index];
      rgb.insert(rgb.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
  }
  return rgb;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> data;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      data.insert(data.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return data;
}

bool fileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

namespace {

// Removes the scratch folders when the test program ends.
struct ScratchFolders {
  std::vector<std::filesystem::path> folders;
  ~ScratchFolders() {
    std::error_code error;
    for (const auto& folder : folders) std::filesystem::remove_all(folder, error);
  }
};

}  // namespace

std::string scratchFolder(const std::string& name) {
  // Being static, it is created on first call and its destructor removes every folder handed out
  // when the program ends.
  static ScratchFolders created;
  // The process id keeps two builds' test runs (native, asan) apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
  std::error_code error;
  // Clears anything left in a folder of the same name and process id, so each test starts empty.
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder);
  created.folders.push_back(folder);
  // The trailing slash lets callers append a file name directly.
  return folder.string() + "/";
}
