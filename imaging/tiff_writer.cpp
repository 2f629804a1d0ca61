// saveTiff: writes the area of a 1-, 8-, 16- or 24-bit picture as a single-image,
// little-endian TIFF 6.0 file (layout in tiff_ifd.h).
//
// A 24-bit 2 x 1 picture (red, blue) without compression, for example, is the header, the
// IFD block of 16 entries (BitsPerSample 8,8,8 at 258, DocumentName at 264, StripOffsets
// 288, RowsPerStrip 1, StripByteCounts 6), 8 zero bytes at 280 and the strip
// FF 00 00 00 00 FF at 288.
//
// Compression option (add 16 for a single strip):
//   0 none (1, 8, 16, 24 bits)   1 LZW (1, 8, 24)   2 PackBits (1, 8)
//   3 CCITT modified Huffman (1)  4 CCITT Group 4 (1)
// Anything else, or an option not offered for the depth, is refused with -9.
// Photometric: 24 bits RGB (stored blue and red swapped back); CCITT codings WhiteIsZero;
// 8 bits without the grey flag palette, with a 256-entry ColorMap (component x 256; entries
// the palette memory does not hold are black); otherwise BlackIsZero. At 1 bit, when palette
// entry 0 is not black every data bit is inverted, so a 0 bit is always black in the coded
// data and the CCITT codings see 1 bits as white. Resolution: always 300 dpi.
//
// Limits: the area as checkImage allows (under 65535 x 32768 at 1 bit, 32768 x 32768
// otherwise, matching the SHORT width and length fields); strip offsets are 32-bit, which
// the library's 256 MiB picture limit keeps far from reach.

#include <cstring>
#include <memory>
#include <new>

#include "imaging/codec_io.h"
#include "imaging/g4_coder.h"
#include "imaging/tiff_ifd.h"
#include "imaging/tiff_lzw.h"
#include "imaging/tiff_output.h"
#include "imaging/tiff_packbits.h"
#include "imaging/writers.h"

namespace {

constexpr int32_t kSingleStripFlag = 16;
constexpr int32_t kOptionNone = 0, kOptionLzw = 1, kOptionPackBits = 2, kOptionCcittRle = 3,
                  kOptionGroup4 = 4;
// Strip data is gathered in a buffer of this size before it is written.
constexpr size_t kOutBufferSize = 98304;
constexpr uint32_t kColorMapValues = 3 * 256;

// Module-wide output binding, used under the TIFF writer lock only.
CodecIo tiffIo;

struct OptionInfo {
  uint16_t compression;
  uint32_t depths;  // bit n: n bits per pixel accepted
};
constexpr OptionInfo kOptions[5] = {
    {tiff::kCompressionNone, (1u << 1) | (1u << 8) | (1u << 16) | (1u << 24)},
    {tiff::kCompressionLzw, (1u << 1) | (1u << 8) | (1u << 24)},
    {tiff::kCompressionPackBits, (1u << 1) | (1u << 8)},
    {tiff::kCompressionCcittRle, 1u << 1},
    {tiff::kCompressionGroup4, 1u << 1}};

void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

class FileSink final : public tiff::ByteSink {
 public:
  bool Write(const uint8_t* data, size_t size) override {
    return codecWrite(&tiffIo, data, uint32_t(size)) == kImageOk;
  }
};

// Brings picture row y of the area into file order (see the top comment).
void prepareRow(const ImageDesc* image, uint32_t y, bool invert, uint32_t bytesPerRow,
                uint8_t* out) {
  const uint8_t* row = imageRow(image, image->startY + y);
  const uint32_t startX = image->startX;
  const uint32_t width = image->endX - startX + 1;
  switch (image->header->biBitCount) {
    case 24: {
      const uint8_t* bgr = row + 3 * size_t(startX);
      for (uint32_t x = 0; x < width; ++x, bgr += 3, out += 3) {
        out[0] = bgr[2];
        out[1] = bgr[1];
        out[2] = bgr[0];
      }
      return;
    }
    case 16:
      std::memcpy(out, row + 2 * size_t(startX), 2 * size_t(width));
      return;
    case 8:
      std::memcpy(out, row + startX, width);
      return;
    default:
      break;
  }
  // 1 bit: shift the area's first pixel to the most significant bit of the first byte,
  // reading no byte beyond the area's last pixel.
  const uint8_t* src = row + (startX >> 3);
  const uint32_t shift = startX & 7;
  const uint32_t lastSrc = ((startX + width - 1) >> 3) - (startX >> 3);
  for (uint32_t i = 0; i < bytesPerRow; ++i) {
    uint32_t b = uint32_t(src[i]) << shift;
    if (shift != 0 && i + 1 <= lastSrc) b |= src[i + 1] >> (8 - shift);
    out[i] = uint8_t(invert ? ~b : b);
  }
  // Bits past the last pixel are zero.
  if (width % 8 != 0) out[bytesPerRow - 1] &= uint8_t(0xFF << (8 - width % 8));
}

class TiffWriter {
 public:
  TiffWriter(const ImageDesc* image, int32_t option, bool singleStrip, bool invert)
      : image_(image), option_(option), singleStrip_(singleStrip), invert_(invert) {}

  int32_t run();

 private:
  int32_t writeStrips(uint32_t dataStart);
  int32_t writeTables(uint32_t dataStart);
  uint16_t photometric() const;

  const ImageDesc* image_;
  int32_t option_;
  bool singleStrip_;
  bool invert_;
  uint32_t width_ = 0, height_ = 0, depth_ = 0, colorMapValues_ = 0;
  tiff::StripLayout layout_{};
  std::unique_ptr<uint32_t[]> offsets_;  // strips + 1: each strip's start, then the end
  std::unique_ptr<uint8_t[]> row_;
  std::unique_ptr<uint8_t[]> buffer_;
  tiff::LzwCoder lzw_;
  g4::StripCoder group4_;
};

uint16_t TiffWriter::photometric() const {
  if (depth_ == 24) return tiff::kRgb;
  if (option_ == kOptionCcittRle || option_ == kOptionGroup4) return tiff::kWhiteIsZero;
  if (depth_ == 8 && (image_->imageType & kImageGrey) == 0) return tiff::kPalette;
  return tiff::kBlackIsZero;
}

int32_t TiffWriter::writeStrips(uint32_t dataStart) {
  FileSink sink;
  tiff::Output out(sink, buffer_.get(), kOutBufferSize);
  const uint32_t bytesPerRow = layout_.bytesPerRow;
  uint32_t y = 0;
  for (uint32_t s = 0; s < layout_.strips; ++s) {
    offsets_[s] = dataStart + uint32_t(out.position());
    const uint32_t rows = height_ - y < layout_.rowsPerStrip ? height_ - y : layout_.rowsPerStrip;
    if (option_ == kOptionLzw) lzw_.BeginStrip(&out);
    if (option_ == kOptionGroup4) group4_.BeginStrip(&out);
    for (uint32_t r = 0; r < rows; ++r, ++y) {
      prepareRow(image_, y, invert_, bytesPerRow, row_.get());
      switch (option_) {
        case kOptionNone:
          out.Bytes(row_.get(), bytesPerRow);
          break;
        case kOptionLzw:
          lzw_.Add(row_.get(), bytesPerRow);
          break;
        case kOptionPackBits:
          tiff::PackBitsRow(row_.get(), bytesPerRow, out);
          break;
        case kOptionCcittRle:
          g4::CodeRowModifiedHuffman(row_.get(), width_, out);
          break;
        default:
          group4_.AddRow(row_.get());
          break;
      }
    }
    if (option_ == kOptionLzw) lzw_.EndStrip();
    if (option_ == kOptionGroup4) group4_.EndStrip();
    if (out.failed()) return kImageWriteFailed;
  }
  out.Flush();
  if (out.failed() || dataStart + out.position() > UINT32_MAX) return kImageWriteFailed;
  offsets_[layout_.strips] = dataStart + uint32_t(out.position());
  return kImageOk;
}

// Writes the strip arrays (or the 8 zero bytes of a single strip) and the colour map at
// 280, then the IFD block at 8.
int32_t TiffWriter::writeTables(uint32_t dataStart) {
  const uint32_t strips = layout_.strips;
  const uint32_t size = dataStart - tiff::kArraysOffset;
  std::unique_ptr<uint8_t[]> tables(new (std::nothrow) uint8_t[size]());
  if (!tables) return kImageNoMemory;
  if (strips > 1) {
    for (uint32_t s = 0; s < strips; ++s) {
      put32(tables.get() + 4 * s, offsets_[s]);
      put32(tables.get() + 4 * (strips + s), offsets_[s + 1] - offsets_[s]);
    }
  }
  if (colorMapValues_ > 0) {
    uint8_t* map = tables.get() + (tiff::ColorMapOffset(strips) - tiff::kArraysOffset);
    const uint32_t present = imagePaletteCapacity(image_);
    for (uint32_t i = 0; i < 256 && i < present; ++i) {
      const RgbQuad q = image_->palette[i];
      put16(map + 2 * i, q.rgbRed * 256u);
      put16(map + 2 * (256 + i), q.rgbGreen * 256u);
      put16(map + 2 * (512 + i), q.rgbBlue * 256u);
    }
  }
  int32_t rc = codecSeek(&tiffIo, tiff::kArraysOffset);
  if (rc == kImageOk) rc = codecWrite(&tiffIo, tables.get(), size);
  if (rc != kImageOk) return rc;

  tiff::IfdParams params;
  params.width = width_;
  params.height = height_;
  params.bitsPerPixel = depth_;
  params.compression = kOptions[option_].compression;
  params.photometric = photometric();
  params.layout = layout_;
  params.firstStripOffset = offsets_[0];
  params.firstStripBytes = offsets_[1] - offsets_[0];
  params.colorMapValues = colorMapValues_;
  uint8_t block[tiff::kIfdBlockSize];
  tiff::BuildIfdBlock(params, block);
  rc = codecSeek(&tiffIo, tiff::kIfdOffset);
  if (rc == kImageOk) rc = codecWrite(&tiffIo, block, tiff::kIfdBlockSize);
  return rc;
}

int32_t TiffWriter::run() {
  width_ = image_->endX - image_->startX + 1;
  height_ = image_->endY - image_->startY + 1;
  depth_ = image_->header->biBitCount;
  colorMapValues_ = photometric() == tiff::kPalette ? kColorMapValues : 0;
  layout_ = tiff::ComputeStrips(width_, height_, depth_, singleStrip_);

  uint8_t header[tiff::kHeaderSize];
  tiff::BuildHeader(header);
  int32_t rc = codecWrite(&tiffIo, header, sizeof header);
  if (rc != kImageOk) return rc;

  offsets_.reset(new (std::nothrow) uint32_t[layout_.strips + 1]);
  row_.reset(new (std::nothrow) uint8_t[layout_.bytesPerRow]);
  buffer_.reset(new (std::nothrow) uint8_t[kOutBufferSize]);
  if (!offsets_ || !row_ || !buffer_) return kImageNoMemory;
  if (option_ == kOptionLzw && !lzw_.Allocate()) return kImageNoMemory;
  if (option_ == kOptionGroup4 && !group4_.Allocate(width_)) return kImageNoMemory;

  const uint32_t dataStart = tiff::StripDataOffset(layout_.strips, colorMapValues_);
  rc = codecSeek(&tiffIo, dataStart);
  if (rc == kImageOk) rc = writeStrips(dataStart);
  if (rc == kImageOk) rc = writeTables(dataStart);
  return rc;
}

}  // namespace

int32_t saveTiff(const char* fileName, ImageDesc* image, int32_t compression) {
  if (compression < 0) return kImageBadData;
  const bool singleStrip = (compression & kSingleStripFlag) != 0;
  const int32_t option = compression & ~kSingleStripFlag;
  if (option > kOptionGroup4) return kImageBadData;
  int32_t rc = checkImageAny(image);
  if (rc != kImageOk) return rc;
  const uint32_t depth = image->header->biBitCount;
  if ((kOptions[option].depths & (1u << depth)) == 0) return kImageBadData;
  const bool palettePicture = depth == 1 || (depth == 8 && (image->imageType & kImageGrey) == 0);
  if (palettePicture && image->palette == nullptr) return kImageBadRange;
  const bool invert =
      depth == 1 && (image->palette[0].rgbRed != 0 || image->palette[0].rgbGreen != 0 ||
                     image->palette[0].rgbBlue != 0);

  CodecLock lock(Codec::kTiffWriter);
  if (codecCreate(&tiffIo, fileName) != kImageOk) return kImageCannotCreate;
  // The coders' tables live only for this file.
  auto writer = std::unique_ptr<TiffWriter>(new (std::nothrow)
                                                TiffWriter(image, option, singleStrip, invert));
  rc = writer ? writer->run() : kImageNoMemory;
  writer.reset();
  return codecFinish(&tiffIo, fileName, rc);
}
