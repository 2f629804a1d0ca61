#pragma once
// The image library's picture record (ImageDesc), the bitmap header and palette entry it is
// built on, and the library's return codes.
//
// Pixels are stored bottom-up (the first stored row is the bottom row of the picture); row y
// of the picture (y = 0 at the top) starts rowBytes * (height - 1 - y) bytes into `bits`.
// Every row is padded to a multiple of 4 bytes: rowBytes = ((width * bits + 31) / 32) * 4.
// Depths: 1 bit (8 pixels a byte, leftmost in the most significant bit), 8 bits (one palette
// index a byte), 16 bits (one 16-bit grey value, no palette) and 24 bits (blue, green, red).
// A 16-colour picture is held as 8-bit indices with 16 palette entries in use.
//
// An ImageDesc owns one zero-filled memory block: the 40-byte header, `colors` palette
// entries, then the pixel rows. Whoever allocates a descriptor releases it with freeImage.
// None of these operations takes a lock: a descriptor belongs to one thread at a time.

#include <cstddef>
#include <cstdint>

// Same layout as the Windows BITMAPINFOHEADER (40 bytes, little-endian in files).
struct BitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // positive: rows stored bottom-up
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "BitmapInfoHeader must match the file layout");

// Same layout as the Windows RGBQUAD.
struct RgbQuad {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};
static_assert(sizeof(RgbQuad) == 4, "RgbQuad must match the file layout");

// The library's return codes: 0 success, negative failure.
enum : int32_t {
  kImageOk = 0,
  kImageBadRange = -1,          // zero size, area outside the image, null header or palette
  kImageWriteFailed = -3,       // a write transferred fewer bytes than asked (disk full)
  kImageCannotOpen = -4,        // the input file cannot be opened
  kImageBadOption = -5,         // an option argument is out of range
  kImageBadData = -9,           // unsupported or broken data in a file, or a bad codec option
  kImageCannotCreate = -10,     // the output file cannot be created
  kImageCompressed = -12,       // biCompression is not 0
  kImageNoMemory = -14,         // out of memory
  kImageBadDepth = -26,         // the depth is not supported by the operation
  kImageNotBmp = -27,           // no "BM" signature or a short header
  kImageNotReadable = -42,      // the pixel data is missing
  kImageCompressorFailed = -64  // PNG: the compressor reported an error
};

// English text of a library code, for logs and test failures; never null.
const char* imageErrorText(int32_t code);

// imageType bit 0: the picture is greyscale.
constexpr uint32_t kImageGrey = 1;

// The library's picture record: eleven 32-bit fields on the Windows target. An all-zero
// descriptor is empty. The area (startX, startY)-(endX, endY), inclusive and in picture
// order, is what every operation processes; allocation sets it to the whole picture.
struct ImageDesc {
  uint8_t* bits;  // first byte of the pixel data (the bottom row)
  uint32_t startX;
  uint32_t startY;
  uint32_t endX;
  uint32_t endY;
  uint32_t rowBytes;
  RgbQuad* palette;          // just behind the header; null for 16 and 24 bits
  int32_t colors;            // palette entries in use; 0 for 16 and 24 bits
  uint32_t imageType;        // kImageGrey
  BitmapInfoHeader* header;  // start of the memory block
  void* bitmap;              // GDI bitmap handle: never used, always null
};

// Bytes of one stored row of `width` pixels at `bitsPerPixel`, padded to 4 bytes, or 0 when
// that does not fit in 32 bits.
uint32_t imageRowBytes(uint32_t width, uint32_t bitsPerPixel);

// Empties `desc`, then allocates a width x height picture of 1, 4 (held as 8), 8, 16 or 24
// bits with the default grey palette for palette depths. Codes: -26 bad depth, -1 zero or
// negative size, -14 out of memory (also for a block beyond kMaxImageBytes). On failure
// `desc` is left empty.
int32_t allocImage(ImageDesc* desc, int32_t width, int32_t height, int32_t bitsPerPixel);

// The largest memory block allocImage asks for. 256 MiB holds a 24-bit picture of about
// 9400 x 9400 pixels, far beyond any screen, and stays allocatable in a 32-bit process.
constexpr uint32_t kMaxImageBytes = 256u * 1024 * 1024;

// Palette entries the descriptor's memory block holds (the room between the header and the
// pixels); 0 when there is no palette.
uint32_t imagePaletteCapacity(const ImageDesc* desc);

// First byte of picture row y (0 at the top) of an allocated descriptor; rows are stored
// bottom-up.
inline const uint8_t* imageRow(const ImageDesc* desc, uint32_t y) {
  const uint32_t height = static_cast<uint32_t>(desc->header->biHeight);
  return desc->bits + static_cast<size_t>(desc->rowBytes) * (height - 1 - y);
}

// Releases the block and zeroes the descriptor; does nothing on an empty descriptor.
void freeImage(ImageDesc* desc);

// 1 when the picture is grey: a 16-bit picture flagged grey, or a palette that is exactly
// the default grey ramp of the depth (entry i = i * step). Otherwise 0.
int32_t isGreyImage(const ImageDesc* desc);

// Flags the picture grey and, for palette depths, writes the default ramp into the first
// `colors` entries (colors = biClrUsed, or 2^bits when that is 0).
void setGreyPalette(ImageDesc* desc);

// Depth masks for checkImage: bit n set accepts n bits per pixel.
constexpr uint32_t kDepths8or24 = (1u << 8) | (1u << 24);
constexpr uint32_t kDepths1to24 = (1u << 1) | (1u << 8) | (1u << 24);
constexpr uint32_t kDepthsAny = (1u << 1) | (1u << 8) | (1u << 16) | (1u << 24);

// Validation run at the start of every conversion and codec, in this order: -42 null bits,
// -1 null header, a reversed area is swapped in place, -1 area outside the picture (or
// endX >= 65535 at 1 bit, >= 32768 otherwise; endY >= 32768) or rowBytes shorter than
// the pixels of a row,
// -12 compressed, -26 depth not in `allowedDepths`.
int32_t checkImage(ImageDesc* desc, uint32_t allowedDepths);
inline int32_t checkImage8or24(ImageDesc* desc) {
  return checkImage(desc, kDepths8or24);
}
inline int32_t checkImage1to24(ImageDesc* desc) {
  return checkImage(desc, kDepths1to24);
}
inline int32_t checkImageAny(ImageDesc* desc) {
  return checkImage(desc, kDepthsAny);
}

// Classes of the save pipeline.
enum : int32_t {
  kClassBlackWhite = 0,  // 1 bit, whatever the palette
  kClassGrey = 1,        // 4 or 8 bits passing isGreyImage; 16 bits flagged grey
  kClassColours16 = 2,   // a header saying 4 bits, not grey (allocImage never makes one)
  kClassColours256 = 3,  // 8 bits, not grey (also a 16-colour picture held as 8 bits)
  kClassOther = 4        // 24 bits, or 16 bits not flagged grey
};
int32_t ClassifyImage(const ImageDesc* desc);

// Size of the area a two-image operation processes: the smaller width and height.
struct AreaSize {
  uint32_t rows;
  uint32_t columns;
};
AreaSize commonArea(const ImageDesc* src, const ImageDesc* dst);
