#pragma once
// The working picture (CaptureDib): what the capture becomes in the chosen colour mode, and
// what the clipboard, print and save actions read. Two blocks: a zero-filled header block
// (40-byte header, then 2, 16, 256 or no palette entries for 1, 4, 8 or 24 bits) and the
// pixel block of rowBytes * height bytes, rows bottom-up and padded to 4 bytes. The pixel
// block is not cleared, except for the padding bytes: whoever fills it writes every pixel.
// biClrUsed and biClrImportant stay 0: all 2^bits entries are in use.

#include <cstdint>

#include "imaging/image.h"

struct CaptureDib {
  BitmapInfoHeader* header;  // followed by the palette
  uint8_t* pixels;
};

// Palette bytes of a working picture: 8, 64, 1024 or 0 for 1, 4, 8 and 24 bits.
uint32_t captureDibPaletteBytes(uint32_t bitsPerPixel);

// Frees the previous blocks of `dib`, then allocates a width x height picture of 1, 4, 8 or
// 24 bits. -1: bad arguments or the header block cannot be had; -2: the pixel block cannot
// be had (limit kMaxImageBytes). On failure `dib` is empty.
int32_t AllocCaptureDib(CaptureDib* dib, int32_t width, int32_t height, int32_t bitsPerPixel);
// Frees both blocks and empties `dib`; harmless when empty.
void FreeCaptureDib(CaptureDib* dib);
// The palette behind the header (null for 24 bits or an empty picture).
RgbQuad* captureDibPalette(const CaptureDib* dib);
