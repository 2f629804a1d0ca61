#pragma once
// Fills an allocated picture of the writer fuzz targets from the fuzzer's bytes: the palette,
// where there is one, runs straight into the pixels, and the bytes repeat to fill both.
#include <cstddef>
#include <cstdint>

#include "imaging/image.h"

inline void FillPicture(ImageDesc* image, const uint8_t* fill, size_t fillSize) {
  if (fillSize == 0) return;
  const size_t paletteBytes = size_t(4) * uint32_t(image->colors);
  const size_t total = paletteBytes + size_t(image->rowBytes) * uint32_t(image->header->biHeight);
  uint8_t* block = image->palette ? reinterpret_cast<uint8_t*>(image->palette) : image->bits;
  for (size_t i = 0; i < total; ++i) block[i] = fill[i % fillSize];
}
