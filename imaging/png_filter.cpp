/*
 * Filters one PNG row with any of the five filter types, scores a filtered row by the signed size
 * of its bytes, and picks the cheapest filter for a row; pngChooseFilter runs pngFilterRow and
 * pngFilterCost once for each type.
 */
#include "imaging/png_filter.h"

#include <cstddef>
#include <cstdlib>

namespace {

// Returns whichever of a, b, c is nearest to a + b - c, preferring a, then b, on ties; e.g. a = b
// = c = 0x0A gives p = 10, pa = 0, so a.
inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  if (pb <= pc) return uint8_t(b);
  return uint8_t(c);
}

}  // namespace

void pngFilterRow(PngFilter filter, const uint8_t* row, const uint8_t* previous, uint32_t size,
                  uint32_t bpp, uint8_t* out) {
  // A row shorter than bpp has no byte with a left neighbour, so the loops never index before row.
  const uint32_t lead = bpp < size ? bpp : size;  // bytes without a left neighbour
  switch (filter) {
    case kPngFilterNone:
      for (uint32_t i = 0; i < size; ++i) out[i] = row[i];
      break;
    case kPngFilterSub:
      for (uint32_t i = 0; i < lead; ++i) out[i] = row[i];
      for (uint32_t i = lead; i < size; ++i) out[i] = uint8_t(row[i] - row[i - bpp]);
      break;
    case kPngFilterUp:
      for (uint32_t i = 0; i < size; ++i) out[i] = uint8_t(row[i] - previous[i]);
      break;
    case kPngFilterAverage:
      for (uint32_t i = 0; i < lead; ++i) out[i] = uint8_t(row[i] - (previous[i] >> 1));
      for (uint32_t i = lead; i < size; ++i)
        out[i] = uint8_t(row[i] - ((row[i - bpp] + previous[i]) >> 1));
      break;
    case kPngFilterPaeth:
      // With a and c both 0 the Paeth predictor picks b, so these bytes match Up.
      for (uint32_t i = 0; i < lead; ++i) out[i] = uint8_t(row[i] - previous[i]);
      for (uint32_t i = lead; i < size; ++i)
        out[i] = uint8_t(row[i] - Paeth(row[i - bpp], previous[i], previous[i - bpp]));
      break;
  }
}

uint64_t pngFilterCost(const uint8_t* bytes, uint32_t size) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < size; ++i) {
    const uint32_t v = bytes[i];
    // Reads the byte as signed, so 0xFF and 0x01 both cost 1.
    sum += v < 128 ? v : 256 - v;
  }
  return sum;
}

PngFilter pngChooseFilter(const uint8_t* row, const uint8_t* previous, uint32_t size, uint32_t bpp,
                          uint8_t* scratch) {
  PngFilter best = kPngFilterNone;
  uint64_t bestCost = 0;
  for (int f = kPngFilterNone; f <= kPngFilterPaeth; ++f) {
    const PngFilter filter = PngFilter(f);
    // Candidates are size + 1 bytes apart, the type byte first, so each is a complete scan line.
    uint8_t* line = scratch + size_t(f) * (size_t(size) + 1);
    line[0] = uint8_t(f);
    pngFilterRow(filter, row, previous, size, bpp, line + 1);
    const uint64_t cost = pngFilterCost(line + 1, size);
    // Strict < keeps the lower filter type on equal costs.
    if (f == kPngFilterNone || cost < bestCost) {
      best = filter;
      bestCost = cost;
    }
  }
  return best;
}
