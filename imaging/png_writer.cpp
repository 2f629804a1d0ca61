// savePng: writes the area of a 1-, 8- or 24-bit picture as a PNG file.
//
// Chunks, in this order (a 24-bit 3x2 picture at 96 dpi, options 0):
//   89 50 4E 47 0D 0A 1A 0A                     signature
//   IHDR 00000003 00000002 08 02 00 00 00       width, height, depth 8, truecolour, no interlace
//   [PLTE] [tRNS]                               indexed pictures / a transparent index only
//   pHYs 00000EC3 00000EC3 01                   3779 pixels per metre both ways, unit metre
//   IDAT ...                                    zlib stream, 8192 data bytes per chunk but the last
//   IEND
//
// Colour type from the picture: 24 bits -> 2 (truecolour, 8); 8 bits flagged grey -> 0 (grey,
// 8); other 8 bits -> 3 (indexed, 8) with min(colors, 256) PLTE entries, more when a pixel
// uses a higher index; 1 bit -> 3 (indexed, 1). tRNS: grey pictures get the grey level of palette
// entry transparentIndex, indexed ones one alpha byte per PLTE entry (0 for that entry); truecolour
// gets none. Options: bit 0 Adam7 interlacing. Bits 1-3 (options 0..11 only; larger options keep
// the adaptive choice) choose the filter of grey and truecolour rows: 0 adaptive, 2 None, 4 Sub, 6
// Up, 8 Average, 10 Paeth. Indexed rows always use None. Deflate: level 6, 32 KiB window, memory
// level 8, Z_FILTERED unless every row is unfiltered.
//
// Limits: the area as checkImage allows (under 32768 x 32768); dpi values at or below 0 write
// 0 (unknown), larger ones are capped at the PNG maximum 2^31 - 1 pixels per metre.

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "imaging/codec_io.h"
#include "imaging/png_adam7.h"
#include "imaging/png_chunk.h"
#include "imaging/png_filter.h"
#include "imaging/writers.h"

namespace {

constexpr int32_t kPngInterlaced = 1;
constexpr uint8_t kColourGrey = 0;
constexpr uint8_t kColourTruecolour = 2;
constexpr uint8_t kColourIndexed = 3;
// Selections of options bits 1-3; adaptive is the default for grey and truecolour rows.
constexpr int32_t kSelectionAdaptive = 0;
constexpr int32_t kSelectionNone = 2;
constexpr int32_t kSelectionLast = 11;  // options beyond it keep the adaptive choice

// Deflate output gathered per IDAT chunk.
constexpr uint32_t kIdatBytes = 8192;
constexpr double kMetresPerInch = 39.37007874015748;
constexpr uint32_t kMaxPixelsPerMetre = 0x7FFFFFFF;

// Module-wide output binding, used under the PNG writer lock only.
CodecIo pngIo;

struct PngLayout {
  uint8_t colourType;
  uint8_t bitDepth;
  uint32_t bytesPerPixel;  // filter byte distance
  int32_t selection;       // kSelection* value, or the fixed filter's selection
};

uint32_t pixelsPerMetre(int32_t dpi) {
  if (dpi <= 0) return 0;
  const double value = dpi * kMetresPerInch;
  return value >= kMaxPixelsPerMetre ? kMaxPixelsPerMetre : uint32_t(value);
}

// Brings columns startX + x0, + x0 + step, ... (count of them) of picture row y into PNG
// order: RGB for 24 bits, indices for 8 bits, packed bits (leftmost first) for 1 bit.
void fetchRow(const ImageDesc* image, uint32_t y, uint32_t x0, uint32_t step, uint32_t count,
              uint8_t* out) {
  const uint8_t* row = imageRow(image, y);
  const uint32_t first = image->startX + x0;
  switch (image->header->biBitCount) {
    case 24:
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* bgr = row + 3 * size_t(first + i * step);
        out[3 * i] = bgr[2];
        out[3 * i + 1] = bgr[1];
        out[3 * i + 2] = bgr[0];
      }
      break;
    case 8:
      for (uint32_t i = 0; i < count; ++i) out[i] = row[first + i * step];
      break;
    default:
      std::memset(out, 0, (count + 7) / 8);
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t bit = first + i * step;
        if ((row[bit >> 3] >> (7 - (bit & 7))) & 1) out[i >> 3] |= uint8_t(0x80 >> (i & 7));
      }
      break;
  }
}

// The largest palette index the area's pixels use.
uint32_t highestIndex(const ImageDesc* image) {
  uint32_t highest = 0;
  const bool oneBit = image->header->biBitCount == 1;
  for (uint32_t y = image->startY; y <= image->endY && highest < 255; ++y) {
    const uint8_t* row = imageRow(image, y);
    for (uint32_t x = image->startX; x <= image->endX; ++x) {
      const uint32_t v = oneBit ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
      if (v > highest) highest = v;
    }
  }
  return highest;
}

uint32_t lineBytes(const PngLayout& layout, uint32_t pixels) {
  return layout.bitDepth == 1 ? (pixels + 7) / 8 : pixels * layout.bytesPerPixel;
}

// The row buffers and the deflate stream of one file.
class PngEncoder {
 public:
  PngEncoder(const PngLayout& layout, uint32_t maxLine) : layout_(layout), maxLine_(maxLine) {}
  ~PngEncoder() {
    if (streamOpen_) deflateEnd(&stream_);
    std::free(memory_);
  }

  int32_t open() {
    // current and previous line (each with a filter byte in front), five filter candidates
    // and one framed IDAT chunk
    const size_t line = size_t(maxLine_) + 1;
    memory_ =
        static_cast<uint8_t*>(std::malloc(7 * line + kPngChunkHead + kIdatBytes + kPngChunkTail));
    if (memory_ == nullptr) return kImageNoMemory;
    current_ = memory_;
    previous_ = memory_ + line;
    candidates_ = memory_ + 2 * line;
    chunk_ = memory_ + 7 * line;
    const int strategy = layout_.selection == kSelectionNone ? Z_DEFAULT_STRATEGY : Z_FILTERED;
    if (deflateInit2(&stream_, 6, Z_DEFLATED, 15, 8, strategy) != Z_OK) return kImageNoMemory;
    streamOpen_ = true;
    stream_.next_out = chunk_ + kPngChunkHead;
    stream_.avail_out = kIdatBytes;
    return kImageOk;
  }

  // Starts the image or an interlace pass: the line above the first one is all zero.
  void startPass(uint32_t lineSize) { std::memset(previous_ + 1, 0, lineSize); }

  uint8_t* lineBuffer() { return current_ + 1; }

  // Filters the line now in lineBuffer() and compresses it.
  int32_t putLine(uint32_t size) {
    const uint8_t* row = current_ + 1;
    const uint8_t* above = previous_ + 1;
    const uint8_t* scanLine = current_;
    if (layout_.selection == kSelectionNone) {
      current_[0] = kPngFilterNone;
    } else if (layout_.selection == kSelectionAdaptive) {
      const PngFilter f = pngChooseFilter(row, above, size, layout_.bytesPerPixel, candidates_);
      scanLine = candidates_ + size_t(f) * (size_t(size) + 1);
    } else {
      const PngFilter f = PngFilter((layout_.selection - kSelectionNone) / 2);
      candidates_[0] = f;
      pngFilterRow(f, row, above, size, layout_.bytesPerPixel, candidates_ + 1);
      scanLine = candidates_;
    }
    const int32_t rc = compress(scanLine, size + 1, Z_NO_FLUSH);
    std::swap(current_, previous_);
    return rc;
  }

  // Ends the zlib stream and writes what is left as the last IDAT chunk.
  int32_t finish() { return compress(nullptr, 0, Z_FINISH); }

 private:
  int32_t compress(const uint8_t* data, uint32_t size, int flush) {
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = size;
    for (;;) {
      const int z = deflate(&stream_, flush);
      if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR) return kImageCompressorFailed;
      if (stream_.avail_out == 0) {
        const int32_t rc = writeIdat(kIdatBytes);
        if (rc != kImageOk) return rc;
      }
      if (flush == Z_FINISH) {
        if (z == Z_STREAM_END) break;
        if (z == Z_BUF_ERROR && stream_.avail_out != 0) return kImageCompressorFailed;
      } else if (stream_.avail_in == 0) {
        return kImageOk;
      }
    }
    const uint32_t rest = kIdatBytes - stream_.avail_out;
    return rest > 0 ? writeIdat(rest) : kImageOk;
  }

  int32_t writeIdat(uint32_t size) {
    const int32_t rc = pngWriteChunk(&pngIo, "IDAT", chunk_, size);
    stream_.next_out = chunk_ + kPngChunkHead;
    stream_.avail_out = kIdatBytes;
    return rc;
  }

  PngLayout layout_;
  uint32_t maxLine_;
  uint8_t* memory_ = nullptr;
  uint8_t* current_ = nullptr;
  uint8_t* previous_ = nullptr;
  uint8_t* candidates_ = nullptr;
  uint8_t* chunk_ = nullptr;
  z_stream stream_{};
  bool streamOpen_ = false;
};

int32_t writeHeadChunks(const ImageDesc* image, const PngLayout& layout, bool interlaced,
                        int32_t xDpi, int32_t yDpi, int32_t transparentIndex) {
  // Room for the largest head chunk, PLTE with 256 entries, and its framing.
  uint8_t frame[kPngChunkHead + 3 * 256 + kPngChunkTail];
  uint8_t* data = frame + kPngChunkHead;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  int32_t rc = codecWrite(&pngIo, kSignature, sizeof kSignature);

  if (rc == kImageOk) {
    pngPut32(data, image->endX - image->startX + 1);
    pngPut32(data + 4, image->endY - image->startY + 1);
    data[8] = layout.bitDepth;
    data[9] = layout.colourType;
    data[10] = 0;  // compression: deflate
    data[11] = 0;  // filter method 0
    data[12] = interlaced ? 1 : 0;
    rc = pngWriteChunk(&pngIo, "IHDR", frame, 13);
  }
  if (layout.colourType == kColourIndexed) {
    uint32_t entries = image->colors < 256 ? uint32_t(image->colors) : 256;
    // An index beyond PLTE makes the file invalid; `colors` may understate what is used.
    const uint32_t used = highestIndex(image) + 1;
    if (entries < used) entries = used;
    const uint32_t present = imagePaletteCapacity(image);
    if (entries > present) entries = present;
    if (rc == kImageOk) {
      for (uint32_t i = 0; i < entries; ++i) {
        data[3 * i] = image->palette[i].rgbRed;
        data[3 * i + 1] = image->palette[i].rgbGreen;
        data[3 * i + 2] = image->palette[i].rgbBlue;
      }
      rc = pngWriteChunk(&pngIo, "PLTE", frame, 3 * entries);
    }
    if (rc == kImageOk && transparentIndex >= 0) {
      for (uint32_t i = 0; i < entries; ++i) data[i] = i == uint32_t(transparentIndex) ? 0 : 255;
      rc = pngWriteChunk(&pngIo, "tRNS", frame, entries);
    }
  } else if (layout.colourType == kColourGrey && transparentIndex >= 0 && rc == kImageOk) {
    data[0] = 0;
    data[1] = image->palette[transparentIndex].rgbRed;
    rc = pngWriteChunk(&pngIo, "tRNS", frame, 2);
  }
  if (rc == kImageOk) {
    pngPut32(data, pixelsPerMetre(xDpi));
    pngPut32(data + 4, pixelsPerMetre(yDpi));
    data[8] = 1;  // unit: metre
    rc = pngWriteChunk(&pngIo, "pHYs", frame, 9);
  }
  return rc;
}

int32_t writePng(const ImageDesc* image, const PngLayout& layout, bool interlaced, int32_t xDpi,
                 int32_t yDpi, int32_t transparentIndex) {
  const uint32_t width = image->endX - image->startX + 1;
  const uint32_t height = image->endY - image->startY + 1;
  PngEncoder encoder(layout, lineBytes(layout, width));
  int32_t rc = encoder.open();
  if (rc == kImageOk) rc = writeHeadChunks(image, layout, interlaced, xDpi, yDpi, transparentIndex);
  if (!interlaced) {
    const uint32_t size = lineBytes(layout, width);
    encoder.startPass(size);
    for (uint32_t y = 0; y < height && rc == kImageOk; ++y) {
      fetchRow(image, image->startY + y, 0, 1, width, encoder.lineBuffer());
      rc = encoder.putLine(size);
    }
  } else {
    for (const PngPass& pass : kAdam7Passes) {
      const uint32_t columns = pngPassExtent(width, pass.xStart, pass.xStep);
      const uint32_t rows = pngPassExtent(height, pass.yStart, pass.yStep);
      if (columns == 0 || rows == 0) continue;
      const uint32_t size = lineBytes(layout, columns);
      encoder.startPass(size);
      for (uint32_t r = 0; r < rows && rc == kImageOk; ++r) {
        const uint32_t y = image->startY + pass.yStart + r * pass.yStep;
        fetchRow(image, y, pass.xStart, pass.xStep, columns, encoder.lineBuffer());
        rc = encoder.putLine(size);
      }
    }
  }
  if (rc == kImageOk) rc = encoder.finish();
  if (rc == kImageOk) {
    uint8_t frame[kPngChunkHead + kPngChunkTail];
    rc = pngWriteChunk(&pngIo, "IEND", frame, 0);
  }
  return rc;
}

}  // namespace

int32_t savePng(const char* fileName, ImageDesc* image, int32_t options, int32_t xDpi, int32_t yDpi,
                int32_t transparentIndex) {
  // A transparent index names a palette entry; anything else would read beyond the palette.
  if (transparentIndex < -1 || transparentIndex > 255) return kImageBadOption;
  if (image == nullptr) return kImageBadRange;
  int32_t rc = checkImage1to24(image);
  if (rc != kImageOk) return rc;

  const uint32_t depth = image->header->biBitCount;
  PngLayout layout{};
  if (depth == 24) {
    layout = {kColourTruecolour, 8, 3, kSelectionAdaptive};
  } else if (depth == 8 && (image->imageType & kImageGrey)) {
    layout = {kColourGrey, 8, 1, kSelectionAdaptive};
  } else {
    layout = {kColourIndexed, uint8_t(depth), 1, kSelectionNone};
  }
  if (layout.colourType != kColourIndexed && options >= 0 && options <= kSelectionLast) {
    layout.selection = options & 14;
  }
  // Indexed pictures need their palette; a grey one needs the entry it makes transparent.
  if (layout.colourType == kColourIndexed && (image->colors <= 0 || image->palette == nullptr)) {
    return kImageBadRange;
  }
  if (layout.colourType == kColourGrey && transparentIndex >= 0 &&
      uint32_t(transparentIndex) >= imagePaletteCapacity(image)) {
    return kImageBadRange;
  }

  CodecLock lock(Codec::kPngWriter);
  if (codecCreate(&pngIo, fileName) != kImageOk) return kImageCannotCreate;
  rc = writePng(image, layout, (options & kPngInterlaced) != 0, xDpi, yDpi, transparentIndex);
  return codecFinish(&pngIo, fileName, rc);
}
