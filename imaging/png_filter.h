#pragma once
// PNG row filters (filter method 0): 0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth, each byte
// predicted from the byte `bpp` to its left (a), the byte above (b) and the one above-left
// (c), missing neighbours counting as 0. Example with bpp 1, row 0A 14 19 over 0A 0A 0A:
//   Sub 0A 0A 05   Up 00 0A 0F   Average 05 0A 0A   Paeth 00 0A 05
//
// The adaptive choice filters a row with all five and keeps the one whose bytes, read as
// signed values, have the smallest sum of magnitudes (sum of min(v, 256 - v)); on equal sums
// the lower filter type wins.

#include <cstdint>

enum PngFilter : uint8_t {
  kPngFilterNone = 0,
  kPngFilterSub = 1,
  kPngFilterUp = 2,
  kPngFilterAverage = 3,
  kPngFilterPaeth = 4,
};

// Writes `size` filtered bytes of row `row` to `out`. `previous` is the unfiltered row above
// (all zero for the first row of an image or pass); bpp is the byte distance, 1 to 8.
void pngFilterRow(PngFilter filter, const uint8_t* row, const uint8_t* previous, uint32_t size,
                  uint32_t bpp, uint8_t* out);

// Sum of min(v, 256 - v) over the bytes; at most 128 per byte.
uint64_t pngFilterCost(const uint8_t* bytes, uint32_t size);

// Adaptive choice: filters the row five times into scratch (5 * size bytes) and returns the
// winning filter; its bytes are at scratch + filter * size.
PngFilter pngChooseFilter(const uint8_t* row, const uint8_t* previous, uint32_t size, uint32_t bpp,
                          uint8_t* scratch);
