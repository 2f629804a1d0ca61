#pragma once
// File layout of the TIFF writer: the 8-byte header, the strip layout and the fixed 272-byte
// block at offset 8 that holds the one IFD and the values it points to.
//
//   0    "II" 2A 00 08 00 00 00                header, first IFD at 8
//   8    IFD block (272 bytes): entry count, entries, next IFD 0; at block offset
//        234 XResolution 300/1, 242 YResolution 300/1, 250 BitsPerSample 8,8,8,
//        256 DocumentName "Kelmet" and ten zero bytes (the entry counts 7 of them)
//   280  StripOffsets, then StripByteCounts (4 bytes each, only when there are 2+ strips)
//   280 + 8s (or 280 with one strip)  ColorMap: reds, greens, blues, 2 bytes each
//   280 + 8s + 2c                      strip data (c colour map values)
// With one strip the 8 bytes of the strip arrays are zero bytes before the strip data.

#include <cstdint>

namespace tiff {

constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kIfdOffset = 8;
constexpr uint32_t kIfdBlockSize = 272;
constexpr uint32_t kArraysOffset = kIfdOffset + kIfdBlockSize;  // 280
// Strips hold about this many bytes unless one strip is asked for.
constexpr uint32_t kStripBytes = 16384;

// Compression tag values.
enum : uint16_t {
  kCompressionNone = 1,
  kCompressionCcittRle = 2,
  kCompressionGroup4 = 4,
  kCompressionLzw = 5,
  kCompressionPackBits = 32773
};
// Photometric interpretations.
enum : uint16_t { kWhiteIsZero = 0, kBlackIsZero = 1, kRgb = 2, kPalette = 3 };

struct StripLayout {
  uint32_t bytesPerRow;
  uint32_t rowsPerStrip;
  uint32_t strips;
};

// bytesPerRow = (width + 7) / 8 at 1 bit, else bits / 8 x width. Above 16384 bytes in all
// (and unless one strip is asked for) strips of 16384 / bytesPerRow rows (at least one),
// else one strip of all rows.
StripLayout ComputeStrips(uint32_t width, uint32_t height, uint32_t bitsPerPixel, bool singleStrip);

struct IfdParams {
  uint32_t width;  // the area; the SHORT fields hold up to 65535
  uint32_t height;
  uint32_t bitsPerPixel;  // 1, 8, 16 or 24
  uint16_t compression;
  uint16_t photometric;
  StripLayout layout;
  uint32_t firstStripOffset;  // used when there is one strip
  uint32_t firstStripBytes;   // used when there is one strip
  uint32_t colorMapValues;    // 0, or 3 x entries
};

uint32_t ColorMapOffset(uint32_t strips);
uint32_t StripDataOffset(uint32_t strips, uint32_t colorMapValues);

void BuildHeader(uint8_t header[kHeaderSize]);
// Fills the 272-byte IFD block; returns the number of entries written.
int BuildIfdBlock(const IfdParams& params, uint8_t block[kIfdBlockSize]);

}  // namespace tiff
