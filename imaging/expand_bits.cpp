/*
 * Unpacks the area of a 1-bit picture into an 8-bit one, turning each set bit into 255 and each
 * clear bit into 0, then sets the target's grey palette. Both pictures keep their rows bottom-up,
 * so area row r sits at buffer row height - 1 - (startY + r).
 */
#include <cstddef>

#include "imaging/image_convert.h"

int32_t expandBitsTo8(ImageDesc* source, ImageDesc* target) {
  int32_t rc = checkImage1to24(source);
  if (rc != kImageOk) return rc;
  if (source->header->biBitCount != 1) return kImageBadDepth;
  rc = checkImage8or24(target);
  if (rc != kImageOk) return rc;
  if (target->header->biBitCount != 8) return kImageBadDepth;

  const AreaSize area = commonArea(source, target);
  const uint32_t srcHeight = static_cast<uint32_t>(source->header->biHeight);
  const uint32_t dstHeight = static_cast<uint32_t>(target->header->biHeight);
  for (uint32_t r = 0; r < area.rows; ++r) {
    const uint8_t* src =
        source->bits + static_cast<size_t>(srcHeight - 1 - (source->startY + r)) * source->rowBytes;
    uint8_t* dst = target->bits +
                   static_cast<size_t>(dstHeight - 1 - (target->startY + r)) * target->rowBytes +
                   target->startX;
    for (uint32_t c = 0; c < area.columns; ++c) {
      const uint32_t x = source->startX + c;
      // The leftmost pixel is the byte's top bit: x = 10 reads byte 1 with mask 0x80 >> 2 = 0x20.
      dst[c] = (src[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
    }
  }
  setGreyPalette(target);
  return kImageOk;
}
