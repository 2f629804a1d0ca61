#pragma once
// Row order of a GIF image. Interlaced images send their rows in four passes:
//   pass 1 rows 0, 8, 16, ...   pass 2 rows 4, 12, 20, ...
//   pass 3 rows 2, 6, 10, ...   pass 4 rows 1, 3, 5, ...
// so a 5-row area goes out as rows 0, 4, 2, 1, 3.

#include <cstdint>

// Picture row (0 = top of the area) sent as the k-th row of an area of h rows; k < h.
inline uint32_t gifSourceRow(uint32_t k, uint32_t h, bool interlaced) {
  if (!interlaced) return k;
  const uint32_t pass1 = (h + 7) / 8;
  if (k < pass1) return 8 * k;
  k -= pass1;
  const uint32_t pass2 = (h + 3) / 8;
  if (k < pass2) return 4 + 8 * k;
  k -= pass2;
  const uint32_t pass3 = (h + 1) / 4;
  if (k < pass3) return 2 + 4 * k;
  k -= pass3;
  return 1 + 2 * k;
}
