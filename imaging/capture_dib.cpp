/*
 * Allocates, frees and finds the palette of the two-block working picture. AllocCaptureDib sizes
 * the palette with captureDibPaletteBytes and puts it in one calloc'd block behind the header, so
 * it starts zeroed; the pixels get a separate block. captureDibPalette later finds that palette
 * again from biBitCount. Each allocation first frees what `dib` held, so `dib` must start empty or
 * hold blocks from these functions.
 */
#include "imaging/capture_dib.h"

#include <cstdlib>
#include <cstring>

uint32_t captureDibPaletteBytes(uint32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
      return 2 * sizeof(RgbQuad);
    case 4:
      return 16 * sizeof(RgbQuad);
    case 8:
      return 256 * sizeof(RgbQuad);
    default:
      return 0;
  }
}

int32_t AllocCaptureDib(CaptureDib* dib, int32_t width, int32_t height, int32_t bitsPerPixel) {
  // Freeing first means a reused picture does not leak, and that on every failure below `dib` is
  // left empty.
  FreeCaptureDib(dib);
  if (width <= 0 || height <= 0 ||
      (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)) {
    return -1;
  }
  const uint32_t bits = static_cast<uint32_t>(bitsPerPixel);
  const uint32_t paletteBytes = captureDibPaletteBytes(bits);
  auto* header =
      static_cast<BitmapInfoHeader*>(std::calloc(1, sizeof(BitmapInfoHeader) + paletteBytes));
  if (header == nullptr) return -1;
  const uint32_t rowBytes = imageRowBytes(static_cast<uint32_t>(width), bits);
  const uint64_t pixelBytes = static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(height);
  uint8_t* pixels = nullptr;
  if (rowBytes != 0 && pixelBytes <= kMaxImageBytes) {
    pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pixelBytes)));
  }
  if (pixels == nullptr) {
    std::free(header);
    return -2;
  }
  // Only the row padding is cleared: whoever fills the picture writes every pixel byte.
  const uint32_t usedBytes = static_cast<uint32_t>((static_cast<uint64_t>(width) * bits + 7) / 8);
  if (usedBytes < rowBytes) {
    for (int32_t row = 0; row < height; ++row) {
      std::memset(pixels + static_cast<size_t>(row) * rowBytes + usedBytes, 0,
                  rowBytes - usedBytes);
    }
  }
  header->biSize = sizeof(BitmapInfoHeader);
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<uint16_t>(bits);
  header->biSizeImage = static_cast<uint32_t>(pixelBytes);
  dib->header = header;
  dib->pixels = pixels;
  return 0;
}

void FreeCaptureDib(CaptureDib* dib) {
  std::free(dib->pixels);
  std::free(dib->header);
  *dib = CaptureDib{};
}

RgbQuad* captureDibPalette(const CaptureDib* dib) {
  if (dib->header == nullptr || captureDibPaletteBytes(dib->header->biBitCount) == 0) {
    return nullptr;
  }
  return reinterpret_cast<RgbQuad*>(reinterpret_cast<uint8_t*>(dib->header) +
                                    sizeof(BitmapInfoHeader));
}
