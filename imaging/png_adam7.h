#pragma once
// Adam7 interlacing: seven passes over the picture, each taking every xStep-th column from
// xStart and every yStep-th row from yStart:
//   pass    1  2  3  4  5  6  7
//   xStart  0  4  0  2  0  1  0      xStep 8 8 4 4 2 2 1
//   yStart  0  0  4  0  2  0  1      yStep 8 8 8 4 4 2 2
// A pass with no columns or no rows (small pictures) sends nothing, not even filter bytes.

#include <cstdint>

struct PngPass {
  uint32_t xStart, yStart, xStep, yStep;
};

inline constexpr PngPass kAdam7Passes[7] = {
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
};

// Number of positions start, start + step, ... below size.
inline uint32_t pngPassExtent(uint32_t size, uint32_t start, uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}
