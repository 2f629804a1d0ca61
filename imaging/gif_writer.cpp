// saveGif: writes the area of a 1-bit or 8-bit picture as one LZW-coded GIF image.
//
// File written, for a 2x1 1-bit picture (palette black, white; pixels 1 0), flags 0:
//   47 49 46 38 37 61           "GIF87a" ("GIF89a" with flag 2)
//   02 00 01 00 F0 00 00        screen 2x1, global table of 2^(0+1) entries, background 0
//   00 00 00 FF FF FF           colour table: red, green, blue per entry
//   2C 00 00 00 00 02 00 01 00 00    image at 0,0, 2x1, not interlaced (0x40 when it is)
//   02 02 0C 0A 00 3B           code size 2, one sub-block of 2 bytes (codes 4 1 0 5, three
//                               bits each), block terminator, trailer
// With flag 2 a Graphic Control Extension 21 F9 04 01 00 00 <index> 00 precedes the image.
//
// Flags: 1 interlaced rows; 2 GIF89a with transparentIndex (0..255) transparent; 4 a 16-colour
// file (code size 4, 16-entry table; the picture may use indices 0..15 only). Code size and
// table: 1 bit -> 2 and 2 entries, 8 bits with flag 4 -> 4 and 16, other 8 bits -> 8 and 256;
// the table is taken from the palette memory whatever `colors` says, zero where the palette
// memory ends early.
//
// Limits: area up to 65535 columns at 1 bit (GIF's 16-bit sizes) and 32768 otherwise, as
// checkImage allows; 24-bit pictures are refused (map them to 8 bits first).

#include <cstdlib>
#include <cstring>

#include "imaging/codec_io.h"
#include "imaging/gif_lzw.h"
#include "imaging/gif_rows.h"
#include "imaging/writers.h"

namespace {

constexpr int32_t kGifInterlaced = 1;
constexpr int32_t kGifTransparent = 2;
constexpr int32_t kGifSixteenColours = 4;

// One unpacked row of the widest 1-bit area checkImage lets through (65535 pixels).
constexpr uint32_t kRowBufferBytes = 65536;
// Dictionary, packed output and row buffer in one allocation (90112 bytes).
constexpr uint32_t kWorkBytes = GifLzwEncoder::kWorkBytes + kRowBufferBytes;

// Header, screen descriptor, the largest colour table, the extension and image descriptor.
constexpr uint32_t kHeadBytes = 6 + 7 + 3 * 256 + 8 + 10 + 1;

// Module-wide output binding, used under the GIF writer lock only.
CodecIo gifIo;

uint8_t* put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  return p + 2;
}

// True when every pixel of an 8-bit area is below 16.
bool fitsSixteenColours(const ImageDesc* image) {
  const uint32_t width = image->endX - image->startX + 1;
  for (uint32_t y = image->startY; y <= image->endY; ++y) {
    const uint8_t* row = imageRow(image, y) + image->startX;
    for (uint32_t x = 0; x < width; ++x) {
      if (row[x] >= 16) return false;
    }
  }
  return true;
}

int32_t writeGif(const ImageDesc* image, int32_t flags, int32_t transparentIndex, uint8_t* work) {
  const uint32_t depth = image->header->biBitCount;
  const uint32_t width = image->endX - image->startX + 1;
  const uint32_t height = image->endY - image->startY + 1;
  const uint32_t tableBits = depth == 1 ? 1 : (flags & kGifSixteenColours) ? 4 : 8;
  const int codeSize = depth == 1 ? 2 : int(tableBits);
  const uint32_t tableEntries = 1u << tableBits;
  const bool interlaced = (flags & kGifInterlaced) != 0;

  uint8_t head[kHeadBytes];
  uint8_t* p = head;
  std::memcpy(p, (flags & kGifTransparent) ? "GIF89a" : "GIF87a", 6);
  p = put16(p + 6, width);
  p = put16(p, height);
  *p++ = uint8_t(0xF0 | (tableBits - 1));  // 1111xxxx: global table, colour resolution 7
  *p++ = 0;                                // background colour index
  *p++ = 0;                                // pixel aspect ratio not given
  const uint32_t present = imagePaletteCapacity(image);
  for (uint32_t i = 0; i < tableEntries; ++i) {
    const RgbQuad q = i < present ? image->palette[i] : RgbQuad{0, 0, 0, 0};
    *p++ = q.rgbRed;
    *p++ = q.rgbGreen;
    *p++ = q.rgbBlue;
  }
  if (flags & kGifTransparent) {
    const uint8_t extension[8] = {0x21, 0xF9, 4, 0x01, 0, 0, uint8_t(transparentIndex), 0};
    std::memcpy(p, extension, sizeof extension);
    p += sizeof extension;
  }
  *p++ = 0x2C;
  p = put16(p, 0);
  p = put16(p, 0);
  p = put16(p, width);
  p = put16(p, height);
  *p++ = interlaced ? 0x40 : 0x00;  // x1xxxxxx: interlaced, no local table
  *p++ = uint8_t(codeSize);
  int32_t rc = codecWrite(&gifIo, head, uint32_t(p - head));
  if (rc != kImageOk) return rc;

  GifLzwEncoder encoder;
  encoder.begin(codeSize, work, &gifIo);
  uint8_t* unpacked = work + GifLzwEncoder::kWorkBytes;
  for (uint32_t k = 0; k < height && rc == kImageOk; ++k) {
    const uint8_t* row = imageRow(image, image->startY + gifSourceRow(k, height, interlaced));
    if (depth == 1) {
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t bit = image->startX + x;
        unpacked[x] = (row[bit >> 3] >> (7 - (bit & 7))) & 1;
      }
      rc = encoder.put(unpacked, width);
    } else {
      rc = encoder.put(row + image->startX, width);
    }
  }
  if (rc == kImageOk) rc = encoder.finish();
  if (rc == kImageOk) rc = codecWrite(&gifIo, ";", 1);
  return rc;
}

}  // namespace

int32_t saveGif(const char* fileName, ImageDesc* image, int32_t flags, int32_t transparentIndex) {
  if ((flags & kGifTransparent) && (transparentIndex < 0 || transparentIndex > 255)) {
    return kImageBadOption;
  }
  if (image == nullptr) return kImageBadRange;
  if ((flags & kGifSixteenColours) && image->colors > 16) return kImageBadRange;
  int32_t rc = checkImage1to24(image);
  if (rc != kImageOk) return rc;
  if (image->header->biBitCount == 24) return kImageBadDepth;
  if (image->palette == nullptr) return kImageBadRange;
  // `colors` may understate what the pixels use; an index the 16-entry table cannot name
  // would corrupt the code stream, so the pixels decide too.
  if ((flags & kGifSixteenColours) && image->header->biBitCount == 8 &&
      !fitsSixteenColours(image)) {
    return kImageBadRange;
  }

  CodecLock lock(Codec::kGifWriter);
  if (codecCreate(&gifIo, fileName) != kImageOk) return kImageCannotCreate;
  uint8_t* work = static_cast<uint8_t*>(std::malloc(kWorkBytes));
  rc = work != nullptr ? writeGif(image, flags, transparentIndex, work) : kImageNoMemory;
  std::free(work);
  return codecFinish(&gifIo, fileName, rc);
}
