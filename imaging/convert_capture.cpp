#include "imaging/convert_capture.h"

#include <cstddef>
#include <cstring>

#include "imaging/colour_tables.h"

namespace {

// Luminance weights: 1/8 blue, 5/8 green, 2/8 red, scaled by 8.
inline uint32_t lum(const uint8_t* p) {
  return p[0] + 5u * p[1] + 2u * p[2];
}
constexpr uint32_t kWhiteAbove = 1016;

constexpr int32_t depthOf(int32_t mode) {
  switch (mode) {
    case kColorBlackWhite:
    case kColorInverted:
      return 1;
    case kColorGrey:
    case kColor256:
      return 8;
    case kColor16:
      return 4;
    default:
      return 24;
  }
}

void writePalette(CaptureDib* dib, int32_t mode) {
  RgbQuad* palette = captureDibPalette(dib);
  switch (mode) {
    case kColorBlackWhite:
    case kColorInverted:
      palette[0] = RgbQuad{0, 0, 0, 0};
      palette[1] = RgbQuad{255, 255, 255, 0};
      break;
    case kColorGrey:
      for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t v = static_cast<uint8_t>(i);
        palette[i] = RgbQuad{v, v, v, 0};
      }
      break;
    case kColor16:
      std::memcpy(palette, kPalette16, sizeof(kPalette16));
      break;
    case kColor256:
      std::memcpy(palette, kPalette256, sizeof(kPalette256));
      break;
    default:
      break;
  }
}

void rowToBits(const uint8_t* src, uint8_t* dst, int32_t width, bool inverted) {
  uint8_t byte = 0;
  int32_t i = 0;
  for (; i < width; ++i, src += 4) {
    const bool white = (lum(src) > kWhiteAbove) != inverted;
    byte = static_cast<uint8_t>((byte << 1) | (white ? 1 : 0));
    if ((i & 7) == 7) {
      *dst++ = byte;
      byte = 0;
    }
  }
  if ((i & 7) != 0) *dst = static_cast<uint8_t>(byte << (8 - (i & 7)));
}

void rowToGrey(const uint8_t* src, uint8_t* dst, int32_t width) {
  for (int32_t i = 0; i < width; ++i, src += 4) dst[i] = static_cast<uint8_t>(lum(src) >> 3);
}

// Per-channel parts of a lookup-table index: component rounded to the grid, times the
// channel's stride in the table.
struct GridIndex {
  uint16_t red[256];
  uint16_t green[256];
  uint8_t blue[256];
};

GridIndex makeGridIndex(uint32_t grid, uint32_t shift) {
  GridIndex g{};
  const uint32_t half = 1u << (shift - 1);
  for (uint32_t v = 0; v < 256; ++v) {
    const uint32_t step = (v + half) >> shift;  // trunc(v / 2^shift + 0.5)
    g.red[v] = static_cast<uint16_t>(step * grid * grid);
    g.green[v] = static_cast<uint16_t>(step * grid);
    g.blue[v] = static_cast<uint8_t>(step);
  }
  return g;
}

const GridIndex& gridIndex16() {
  static const GridIndex g = makeGridIndex(kGrid16, 5);
  return g;
}

const GridIndex& gridIndex256() {
  static const GridIndex g = makeGridIndex(kGrid256, 4);
  return g;
}

void rowTo16(const uint8_t* src, uint8_t* dst, int32_t width) {
  const GridIndex& g = gridIndex16();
  const uint8_t* table = nearestTable16();
  for (int32_t i = 0; i < width; ++i, src += 4) {
    const uint8_t index = table[g.red[src[2]] + g.green[src[1]] + g.blue[src[0]]];
    if ((i & 1) == 0) {
      dst[i >> 1] = static_cast<uint8_t>(index << 4);
    } else {
      dst[i >> 1] = static_cast<uint8_t>(dst[i >> 1] + index);
    }
  }
}

void rowTo256(const uint8_t* src, uint8_t* dst, int32_t width) {
  const GridIndex& g = gridIndex256();
  const uint8_t* table = nearestTable256();
  for (int32_t i = 0; i < width; ++i, src += 4) {
    dst[i] = table[g.red[src[2]] + g.green[src[1]] + g.blue[src[0]]];
  }
}

void rowTo24(const uint8_t* src, uint8_t* dst, int32_t width) {
  for (int32_t i = 0; i < width; ++i, src += 4, dst += 3) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
  }
}

}  // namespace

int32_t ConvertCapture(const RawCapture* raw, CaptureDib* dib, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t mode) {
  if (raw == nullptr || raw->pixels == nullptr || dib == nullptr || mode < kColorBlackWhite ||
      mode > kColorTrue || x < 0 || y < 0 || width <= 0 || height <= 0 ||
      static_cast<int64_t>(x) + width > raw->width ||
      static_cast<int64_t>(y) + height > raw->height) {
    return kImageBadRange;
  }
  const int32_t rc = AllocCaptureDib(dib, width, height, depthOf(mode));
  if (rc != 0) return rc;
  writePalette(dib, mode);

  const uint32_t rowBytes =
      imageRowBytes(static_cast<uint32_t>(width), static_cast<uint32_t>(depthOf(mode)));
  const size_t srcStride = static_cast<size_t>(raw->width) * 4;
  // The rectangle's bottom row in the bottom-up grab.
  const size_t firstSrcRow = static_cast<size_t>(raw->height - y - height);
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* src = raw->pixels + (firstSrcRow + static_cast<size_t>(row)) * srcStride +
                         static_cast<size_t>(x) * 4;
    uint8_t* dst = dib->pixels + static_cast<size_t>(row) * rowBytes;
    switch (mode) {
      case kColorBlackWhite:
        rowToBits(src, dst, width, false);
        break;
      case kColorInverted:
        rowToBits(src, dst, width, true);
        break;
      case kColorGrey:
        rowToGrey(src, dst, width);
        break;
      case kColor16:
        rowTo16(src, dst, width);
        break;
      case kColor256:
        rowTo256(src, dst, width);
        break;
      default:
        rowTo24(src, dst, width);
        break;
    }
  }
  return kImageOk;
}
