/*
 * Turns a rectangle of a bottom-up grab, 4 bytes a pixel in blue, green, red, unused order, into a
 * working picture in one colour mode. ConvertCapture checks the rectangle, allocates the picture
 * at the mode's depth and writes the mode's fixed palette. It then converts row by row, with one
 * row function per mode. Black and white and grey use a weighted luminance. The 16- and 256-colour
 * modes round each component to a grid and read the nearest palette index from a table. With SSE2,
 * each row function handles blocks in registers and then finishes with its scalar loop.
 */
#include "imaging/convert_capture.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/colour_tables.h"

namespace {

// Luminance weights: 1/8 blue, 5/8 green, 2/8 red, scaled by 8.
inline uint32_t lum(const uint8_t* p) {
  // White gives at most 2040. A pure grey v gives 8v, so greys up to 127 reach at most 1016.
  return p[0] + 5u * p[1] + 2u * p[2];
}
// Pixels with L above this are white. Grey 127 gives 1016 and is black; grey 128 gives 1024 and is
// white.
constexpr uint32_t kWhiteAbove = 1016;

// Bits per pixel of each mode. kColorTrue, and any other mode that passed validation, gives 24.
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

// Only the modes that have a palette touch it. For 24 bits captureDibPalette returns null, and the
// default case leaves it alone.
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

#if defined(__SSE2__)
// L / 8 of four BGRX pixels in the 32-bit lanes of a register.
inline __m128i lumTimes8(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128i b = _mm_and_si128(v, byte);
  const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 8), byte);
  const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 16), byte);
  // Computes b + 4g + g + 2r, the same weighted sum as lum, using shifts and adds.
  return _mm_add_epi32(_mm_add_epi32(b, _mm_add_epi32(_mm_slli_epi32(g, 2), g)),
                       _mm_slli_epi32(r, 1));
}

// L of sixteen pixels, as sixteen 16-bit values in two registers.
inline void lum16(const uint8_t* p, __m128i* low, __m128i* high) {
  *low = _mm_packs_epi32(lumTimes8(p), lumTimes8(p + 16));
  *high = _mm_packs_epi32(lumTimes8(p + 32), lumTimes8(p + 48));
}

// Bit order of a byte reversed: movemask puts the first pixel in the lowest bit.
constexpr uint8_t reverseBits(uint32_t v) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) r |= ((v >> i) & 1u) << (7 - i);
  return static_cast<uint8_t>(r);
}
struct ReverseTable {
  uint8_t bits[256];
  constexpr ReverseTable() : bits() {
    for (uint32_t v = 0; v < 256; ++v) bits[v] = reverseBits(v);
  }
};
constexpr ReverseTable kReverse;
#endif

void rowToBits(const uint8_t* src, uint8_t* dst, int32_t width, bool inverted) {
  int32_t i = 0;
#if defined(__SSE2__)
  // 16 pixels a step: L > 1016 as a byte mask, then one bit per pixel.
  const __m128i threshold = _mm_set1_epi16(static_cast<int16_t>(kWhiteAbove));
  // Each step reads 64 source bytes and writes exactly two output bytes. The scalar loop below
  // therefore starts on a byte boundary with an empty accumulator.
  for (; i + 16 <= width; i += 16, src += 64) {
    __m128i low, high;
    lum16(src, &low, &high);
    // cmpgt gives 0xFFFF for each white pixel. Signed packing turns that into 0xFF bytes in pixel
    // order, so movemask yields bit i for pixel i.
    const __m128i white =
        _mm_packs_epi16(_mm_cmpgt_epi16(low, threshold), _mm_cmpgt_epi16(high, threshold));
    uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(white));
    // Only the low 16 bits are used below, so the upper bits set by ~ do not matter.
    if (inverted) mask = ~mask;
    *dst++ = kReverse.bits[mask & 0xFF];
    *dst++ = kReverse.bits[(mask >> 8) & 0xFF];
  }
#endif
  uint32_t byte = 0;
  int32_t n = 0;
  for (; i < width; ++i, src += 4) {
    const bool white = (lum(src) > kWhiteAbove) != inverted;
    byte = (byte << 1) | (white ? 1 : 0);
    if (++n == 8) {
      *dst++ = static_cast<uint8_t>(byte);
      byte = 0;
      n = 0;
    }
  }
  // A partial last byte is shifted up so its first pixel sits in the top bit, and the unused low
  // bits stay 0. Example: white, black, white builds 101, which becomes 10100000.
  if (n != 0) *dst = static_cast<uint8_t>(byte << (8 - n));
}

void rowToGrey(const uint8_t* src, uint8_t* dst, int32_t width) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= width; i += 16, src += 64) {
    __m128i low, high;
    lum16(src, &low, &high);
    // L fits in 16 bits (at most 2040), and >> 3 gives 0..255, so the unsigned pack never
    // saturates.
    const __m128i grey = _mm_packus_epi16(_mm_srli_epi16(low, 3), _mm_srli_epi16(high, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), grey);
  }
#endif
  for (; i < width; ++i, src += 4) dst[i] = static_cast<uint8_t>(lum(src) >> 3);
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
  // Rounds to the nearest grid value. With shift 5, v = 200 gives (200 + 16) >> 5 = 6, and v = 255
  // gives 8, the last of 9 grid values. With shift 4, 255 gives 16 of 17.
  const uint32_t half = 1u << (shift - 1);
  for (uint32_t v = 0; v < 256; ++v) {
    const uint32_t step = (v + half) >> shift;  // trunc(v / 2^shift + 0.5)
    // The largest sum is 8*81 + 8*9 + 8 = 728 for the 16-colour table and 16*289 + 16*17 + 16 =
    // 4912 for the 256-colour table. Each is that table's last entry, and both fit 16 bits.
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

inline uint8_t lookup(const GridIndex& g, const uint8_t* table, const uint8_t* p) {
  // Components are read at offsets 0, 1 and 2 as blue, green and red.
  return table[g.red[p[2]] + g.green[p[1]] + g.blue[p[0]]];
}

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

#if defined(__SSE2__)
// Lookup-table indices of eight pixels: each component rounded to the grid
// ((v + half) >> shift), then (r * grid + g) * grid + b, as 16-bit lanes.
inline __m128i gridIndices8(const uint8_t* p, int shift, int16_t grid) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128i half = _mm_set1_epi16(static_cast<int16_t>(1 << (shift - 1)));
  const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  auto channel = [&](int at) {
    const __m128i c = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(v0, at), byte),
                                      _mm_and_si128(_mm_srli_epi32(v1, at), byte));
    // Components are at most 255 before packing, so packs never saturates. The rounding is the
    // same as in makeGridIndex.
    return _mm_srli_epi16(_mm_add_epi16(c, half), shift);
  };
  const __m128i b = channel(0), g = channel(8), r = channel(16);
  const __m128i rg = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(grid)), g);
  return _mm_add_epi16(_mm_mullo_epi16(rg, _mm_set1_epi16(grid)), b);
}
#endif

#if defined(__SSE2__)
// When eight pixels share one colour (ignoring the fourth byte), stores it in `colour` and
// returns true: screen pictures are mostly flat, and then one lookup serves all eight.
inline bool oneColour(const uint8_t* p, uint32_t* colour) {
  const __m128i bgr = _mm_set1_epi32(0x00FFFFFF);
  const __m128i c0 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), bgr);
  const __m128i c1 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), bgr);
  const __m128i first = _mm_shuffle_epi32(c0, 0);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(c0, first), _mm_cmpeq_epi32(c1, first));
  *colour = static_cast<uint32_t>(_mm_cvtsi128_si32(c0));
  // All sixteen bytes of the compare mask must be set, meaning all eight pixels match the first.
  return _mm_movemask_epi8(same) == 0xFFFF;
}

// True when the eight indices are equal.
inline bool sameIndex(__m128i x) {
  const __m128i first = _mm_shufflelo_epi16(x, 0);
  return _mm_movemask_epi8(_mm_cmpeq_epi16(x, _mm_unpacklo_epi64(first, first))) == 0xFFFF;
}
#endif

void rowTo16(const uint8_t* src, uint8_t* dst, int32_t width) {
  const GridIndex& g = gridIndex16();
  const uint8_t* table = nearestTable16();
  int32_t i = 0;
#if defined(__SSE2__)
  uint32_t flatColour = 0xFFFFFFFF;  // no pixel has this value: the fourth byte is masked
  uint32_t flatIndices = 0;
  for (; i + 8 <= width; i += 8, src += 32) {
    uint32_t colour;
    if (oneColour(src, &colour)) {
      if (colour != flatColour) {
        flatColour = colour;
        // An index times 0x11111111 repeats it in all eight nibbles; for example, index 3 gives
        // 0x33333333. The cached colour lasts only for one row call.
        flatIndices = lookup(g, table, src) * 0x11111111u;
      }
      // Eight 4-bit pixels fill four bytes starting at byte i / 2. Here i is always a multiple of
      // 8.
      store32(dst + (i >> 1), flatIndices);
      continue;
    }
    const __m128i x = gridIndices8(src, 5, kGrid16);
    if (sameIndex(x)) {  // flat areas: one lookup for all eight
      store32(dst + (i >> 1), table[_mm_extract_epi16(x, 0)] * 0x11111111u);
      continue;
    }
    // Pixel pairs as high and low nibbles of four bytes, first pair in the first byte.
    const uint32_t packed =
        (table[_mm_extract_epi16(x, 0)] << 4 | table[_mm_extract_epi16(x, 1)]) |
        (table[_mm_extract_epi16(x, 2)] << 4 | table[_mm_extract_epi16(x, 3)]) << 8 |
        (table[_mm_extract_epi16(x, 4)] << 4 | table[_mm_extract_epi16(x, 5)]) << 16 |
        uint32_t(table[_mm_extract_epi16(x, 6)] << 4 | table[_mm_extract_epi16(x, 7)]) << 24;
    store32(dst + (i >> 1), packed);
  }
#endif
  // Two pixels go in each byte, the first in the high nibble.
  for (; i + 2 <= width; i += 2, src += 8) {
    dst[i >> 1] = static_cast<uint8_t>((lookup(g, table, src) << 4) + lookup(g, table, src + 4));
  }
  // With an odd width, the last pixel goes in the high nibble and the low nibble is 0.
  if (i < width) dst[i >> 1] = static_cast<uint8_t>(lookup(g, table, src) << 4);
}

void rowTo256(const uint8_t* src, uint8_t* dst, int32_t width) {
  const GridIndex& g = gridIndex256();
  const uint8_t* table = nearestTable256();
  int32_t i = 0;
#if defined(__SSE2__)
  uint32_t flatColour = 0xFFFFFFFF;  // no pixel has this value: the fourth byte is masked
  uint32_t flatIndices = 0;
  for (; i + 8 <= width; i += 8, src += 32) {
    uint32_t colour;
    if (oneColour(src, &colour)) {
      if (colour != flatColour) {
        flatColour = colour;
        flatIndices = lookup(g, table, src) * 0x01010101u;
      }
      store32(dst + i, flatIndices);
      store32(dst + i + 4, flatIndices);
      continue;
    }
    const __m128i x = gridIndices8(src, 4, kGrid256);
    if (sameIndex(x)) {  // flat areas: one lookup for all eight
      const uint32_t all = table[_mm_extract_epi16(x, 0)] * 0x01010101u;
      store32(dst + i, all);
      store32(dst + i + 4, all);
      continue;
    }
    const uint32_t low = table[_mm_extract_epi16(x, 0)] | table[_mm_extract_epi16(x, 1)] << 8 |
                         table[_mm_extract_epi16(x, 2)] << 16 |
                         uint32_t(table[_mm_extract_epi16(x, 3)]) << 24;
    const uint32_t high = table[_mm_extract_epi16(x, 4)] | table[_mm_extract_epi16(x, 5)] << 8 |
                          table[_mm_extract_epi16(x, 6)] << 16 |
                          uint32_t(table[_mm_extract_epi16(x, 7)]) << 24;
    store32(dst + i, low);
    store32(dst + i + 4, high);
  }
#endif
  for (; i < width; ++i, src += 4) dst[i] = lookup(g, table, src);
}

void rowTo24(const uint8_t* src, uint8_t* dst, int32_t width) {
  int32_t i = 0;
  // Four pixels a step: three words of blue, green, red bytes from four of blue, green,
  // red, unused (little-endian words).
  for (; i + 4 <= width; i += 4, src += 16, dst += 12) {
    const uint32_t p0 = load32(src), p1 = load32(src + 4), p2 = load32(src + 8),
                   p3 = load32(src + 12);
    store32(dst, (p0 & 0xFFFFFF) | (p1 << 24));
    store32(dst + 4, ((p1 >> 8) & 0xFFFF) | (p2 << 16));
    // The packing works like this: the words p0..p3 each hold B G R X, and the outputs are B0 G0
    // R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3.
    store32(dst + 8, ((p2 >> 16) & 0xFF) | (p3 << 8));
  }
  for (; i < width; ++i, src += 4, dst += 3) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
  }
}

}  // namespace

int32_t ConvertCapture(const RawCapture* raw, CaptureDib* dib, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t mode) {
  // x + width and y + height are summed in 64 bits, so large values cannot wrap around past the
  // check.
  if (raw == nullptr || raw->pixels == nullptr || dib == nullptr || mode < kColorBlackWhite ||
      mode > kColorTrue || x < 0 || y < 0 || width <= 0 || height <= 0 ||
      static_cast<int64_t>(x) + width > raw->width ||
      static_cast<int64_t>(y) + height > raw->height) {
    return kImageBadRange;
  }
  // AllocCaptureDib's failure codes are passed through, and `dib` is then empty.
  const int32_t rc = AllocCaptureDib(dib, width, height, depthOf(mode));
  if (rc != 0) return rc;
  writePalette(dib, mode);

  // This is the same row length AllocCaptureDib used, so the dst rows line up with its cleared
  // padding.
  const uint32_t rowBytes =
      imageRowBytes(static_cast<uint32_t>(width), static_cast<uint32_t>(depthOf(mode)));
  // The grab is read as 4 bytes a pixel, with no padding between rows.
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
