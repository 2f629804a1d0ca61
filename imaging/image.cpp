/*
 * Builds, frees and inspects ImageDesc pictures whose header, palette and pixel rows share one
 * calloc'd block, so the palette and pixel pointers are offsets into the block that header points
 * to. allocImage fills the header and a default grey ramp. isGreyImage and setGreyPalette compare
 * against or rewrite that same ramp through greyStep, bounded by imagePaletteCapacity. checkImage
 * normalises and validates a descriptor's area before conversions, and commonArea then sizes the
 * overlap of two such areas.
 */
#include "imaging/image.h"

#include <cstdlib>
#include <cstring>

namespace {

// Value step between the entries of the default grey ramp of a palette depth.
uint8_t greyStep(uint32_t bits) {
  switch (bits) {
    case 1:
      return 255;
    case 2:
      return 85;
    case 3:
      return 36;
    case 4:
      return 17;
    case 5:
      return 8;
    case 6:
      return 4;
    case 7:
      return 2;
    default:
      return 1;
  }
}

// Entry i gets i * step in all three channels, truncated to 8 bits; at 4 bits the step is 17, so
// entry 15 is 255.
void writeGreyRamp(RgbQuad* palette, uint32_t count, uint32_t bits) {
  const uint8_t step = greyStep(bits);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t v = static_cast<uint8_t>(i * step);
    palette[i] = RgbQuad{v, v, v, 0};
  }
}

}  // namespace

const char* imageErrorText(int32_t code) {
  switch (code) {
    case kImageOk:
      return "success";
    case kImageBadRange:
      return "bad range or missing image";
    case kImageWriteFailed:
      return "write failed";
    case kImageCannotOpen:
      return "the input file cannot be opened";
    case kImageBadOption:
      return "option out of range";
    case kImageBadData:
      return "unsupported or broken data";
    case kImageCannotCreate:
      return "the output file cannot be created";
    case kImageCompressed:
      return "the image is compressed";
    case kImageNoMemory:
      return "out of memory";
    case kImageBadDepth:
      return "depth not supported";
    case kImageNotBmp:
      return "not a BMP file";
    case kImageNotReadable:
      return "pixel data not readable";
    case kImageCompressorFailed:
      return "compressor error";
    default:
      return "unknown error";
  }
}

uint32_t imageRowBytes(uint32_t width, uint32_t bitsPerPixel) {
  // Computed in 64 bits so width * bits cannot wrap; width 10 at 24 bits gives (240 + 31) / 32 * 4
  // = 32 bytes, two of them padding.
  const uint64_t bytes = (static_cast<uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
  return bytes > UINT32_MAX ? 0 : static_cast<uint32_t>(bytes);
}

int32_t allocImage(ImageDesc* desc, int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (desc == nullptr) return kImageBadRange;
  *desc = ImageDesc{};
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
      bitsPerPixel != 24) {
    return kImageBadDepth;
  }
  if (width <= 0 || height <= 0) return kImageBadRange;
  // A 4-bit request is stored as 8 bits, so it gets 256 palette entries, a step-1 ramp and
  // biBitCount 8.
  const uint32_t bits = bitsPerPixel == 4 ? 8 : static_cast<uint32_t>(bitsPerPixel);
  const uint32_t colors = bits == 1 ? 2 : bits == 8 ? 256 : 0;
  const uint32_t rowBytes = imageRowBytes(static_cast<uint32_t>(width), bits);
  const uint64_t pixelBytes = static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(height);
  const uint64_t total = sizeof(BitmapInfoHeader) + sizeof(RgbQuad) * colors + pixelBytes;
  // A zero rowBytes means the row size overflowed 32 bits; checking total against kMaxImageBytes
  // first also keeps the size_t cast below exact.
  if (rowBytes == 0 || total > kMaxImageBytes) return kImageNoMemory;

  // Zero-filling leaves biCompression, the resolutions and the pixels at 0, so a new picture
  // passes checkImage's compression test.
  uint8_t* block = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(total)));
  if (block == nullptr) return kImageNoMemory;

  BitmapInfoHeader* header = reinterpret_cast<BitmapInfoHeader*>(block);
  header->biSize = sizeof(BitmapInfoHeader);
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<uint16_t>(bits);
  header->biSizeImage = static_cast<uint32_t>(pixelBytes);
  header->biClrUsed = colors;
  header->biClrImportant = colors;

  desc->header = header;
  desc->palette =
      colors != 0 ? reinterpret_cast<RgbQuad*>(block + sizeof(BitmapInfoHeader)) : nullptr;
  desc->bits = block + sizeof(BitmapInfoHeader) + sizeof(RgbQuad) * colors;
  desc->colors = static_cast<int32_t>(colors);
  desc->rowBytes = rowBytes;
  // startX and startY stay 0 from the reset at the top, so the area covers the whole picture.
  desc->endX = static_cast<uint32_t>(width) - 1;
  desc->endY = static_cast<uint32_t>(height) - 1;
  if (colors != 0) writeGreyRamp(desc->palette, colors, bits);
  // 16-bit pictures have no palette and are flagged grey here; only 24 bits starts unflagged.
  desc->imageType = bits == 24 ? 0 : kImageGrey;
  return kImageOk;
}

void freeImage(ImageDesc* desc) {
  if (desc == nullptr || desc->header == nullptr) return;
  // header is the start of the block, so this one call releases the palette and pixels too.
  std::free(desc->header);
  *desc = ImageDesc{};
}

uint32_t imagePaletteCapacity(const ImageDesc* desc) {
  if (desc == nullptr || desc->palette == nullptr || desc->bits == nullptr) return 0;
  const uint8_t* start = reinterpret_cast<const uint8_t*>(desc->palette);
  if (desc->bits < start) return 0;
  // For an 8-bit picture from allocImage the gap is 1024 bytes, giving 256 entries.
  return static_cast<uint32_t>((desc->bits - start) / sizeof(RgbQuad));
}

int32_t isGreyImage(const ImageDesc* desc) {
  if (desc == nullptr || desc->header == nullptr) return 0;
  const uint32_t bits = desc->header->biBitCount;
  // A 16-bit picture has no palette to test, so only the flag decides.
  if (bits == 16 && desc->imageType == kImageGrey) return 1;
  if (desc->colors <= 0 || desc->palette == nullptr || bits > 16) return 0;
  const uint32_t count = static_cast<uint32_t>(desc->colors);
  // Keeps the loop from reading past the palette into the pixel rows.
  if (count > imagePaletteCapacity(desc)) return 0;
  const uint8_t step = greyStep(bits);
  for (uint32_t i = 0; i < count; ++i) {
    const RgbQuad& e = desc->palette[i];
    // The ramp is rebuilt from the header depth and compared channel by channel; the reserved byte
    // is ignored.
    const uint8_t v = static_cast<uint8_t>(i * step);
    if (e.rgbBlue != v || e.rgbGreen != v || e.rgbRed != v) return 0;
  }
  return 1;
}

void setGreyPalette(ImageDesc* desc) {
  if (desc == nullptr || desc->header == nullptr) return;
  const uint32_t bits = desc->header->biBitCount;
  if (bits == 16) {
    desc->imageType = kImageGrey;
    return;
  }
  // 24-bit pictures and those without a palette return here without being flagged.
  if (bits > 8 || desc->palette == nullptr) return;
  desc->imageType |= kImageGrey;
  // An 8-bit header with biClrUsed 0 yields 256 entries, which are then clamped to the room
  // actually in the block.
  uint32_t count = desc->header->biClrUsed != 0 ? desc->header->biClrUsed : 1u << bits;
  const uint32_t capacity = imagePaletteCapacity(desc);
  if (count > capacity) count = capacity;
  desc->colors = static_cast<int32_t>(count);
  writeGreyRamp(desc->palette, count, bits);
}

int32_t checkImage(ImageDesc* desc, uint32_t allowedDepths) {
  if (desc == nullptr || desc->bits == nullptr) return kImageNotReadable;
  if (desc->header == nullptr) return kImageBadRange;
  // Swapping writes back into desc, so callers and a later commonArea see start <= end.
  if (desc->endX < desc->startX) {
    const uint32_t x = desc->endX;
    desc->endX = desc->startX;
    desc->startX = x;
  }
  if (desc->endY < desc->startY) {
    const uint32_t y = desc->endY;
    desc->endY = desc->startY;
    desc->startY = y;
  }
  const BitmapInfoHeader& h = *desc->header;
  const uint32_t bits = h.biBitCount;
  if (h.biWidth <= 0 || h.biHeight <= 0) return kImageBadRange;
  const uint32_t width = static_cast<uint32_t>(h.biWidth);
  const uint32_t height = static_cast<uint32_t>(h.biHeight);
  // Row and column numbers must fit the 16-bit signed (15-bit) coordinates of the codecs;
  // 1-bit pictures are counted in bytes there and may be twice as wide.
  const uint32_t limitX = bits == 1 ? 65535 : 32768;
  // After the swap only the end coordinates need testing against the picture and codec limits.
  if (desc->endX >= width || desc->endX >= limitX || desc->endY >= height || desc->endY >= 32768) {
    return kImageBadRange;
  }
  // Width 10 at 24 bits needs 30 bytes, so a rowBytes of 32 passes and 28 fails.
  if (desc->rowBytes < (static_cast<uint64_t>(width) * bits + 7) / 8) return kImageBadRange;
  if (h.biCompression != 0) return kImageCompressed;
  // Testing bits > 31 first keeps the shift within a 32-bit mask.
  if (bits > 31 || (allowedDepths & (1u << bits)) == 0) return kImageBadDepth;
  return kImageOk;
}

int32_t ClassifyImage(const ImageDesc* desc) {
  // A null descriptor or header counts as 0 bits and falls through to kClassOther.
  const uint32_t bits = desc != nullptr && desc->header != nullptr ? desc->header->biBitCount : 0;
  if (bits == 1) return kClassBlackWhite;
  if (bits == 4 || bits == 8) {
    if (isGreyImage(desc)) return kClassGrey;
    return bits == 4 ? kClassColours16 : kClassColours256;
  }
  if (bits == 16 && isGreyImage(desc)) return kClassGrey;
  return kClassOther;
}

AreaSize commonArea(const ImageDesc* src, const ImageDesc* dst) {
  // Expects start <= end in both areas, as checkImage leaves them; a source 100 columns wide and a
  // target 80 wide give 80 columns.
  const uint32_t srcColumns = src->endX - src->startX + 1;
  const uint32_t dstColumns = dst->endX - dst->startX + 1;
  const uint32_t srcRows = src->endY - src->startY + 1;
  const uint32_t dstRows = dst->endY - dst->startY + 1;
  return AreaSize{srcRows < dstRows ? srcRows : dstRows,
                  srcColumns < dstColumns ? srcColumns : dstColumns};
}
