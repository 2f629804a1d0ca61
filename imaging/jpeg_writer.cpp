// saveJpeg: writes the area of an 8- or 24-bit picture as a baseline JFIF file.
//
// A 24-bit 2 x 2 picture at 96 dpi, quality 75, mode 2 gives:
//   FF D8                                   SOI
//   FF E0 0010 "JFIF\0" 01 01 01 0060 0060 00 00
//   FF DB 0043 00 08 06 06 07 06 ...        luminance table, 8-bit, zig-zag order
//   FF DB 0043 01 09 09 09 0C ...           chrominance table
//   FF C0 0011 08 0002 0002 03 01 22 00 02 11 01 03 11 01
//   FF C4 ... (DC 0, AC 0, DC 1, AC 1, built for the picture)
//   FF DA 000C 03 01 00 02 11 03 11 00 3F 00, entropy-coded data, FF D9
//
// Components from the picture: 24 bits -> Y, Cb, Cr (4:2:0); 8 bits flagged grey -> one
// component, the index byte being the luminance; other 8 bits -> Y, Cb, Cr of the palette
// colours (indices beyond the palette memory read as black). Modes: 2 optimised Huffman
// tables (two passes), anything else the standard tables in one pass; progressive coding is
// not offered. xDpi <= 0 writes no resolution (units 0, densities 1 and 1).
//
// Limits: the area as checkImage allows (under 32768 x 32768 pixels). Mode 2 buffers the
// quantised coefficients of the whole picture (128 bytes per 8 x 8 block, about 6 MB for
// 1920 x 1080 colour).

#include <cstring>

#include "imaging/codec_io.h"
#include "imaging/jpeg_encoder.h"
#include "imaging/writers.h"

namespace {

// Module-wide output binding, used under the JPEG writer lock only.
CodecIo jpegIo;

// Rows of the picture's area, top first, as R, G, B or as grey bytes.
class PictureRows final : public jpeg::RowSource {
 public:
  PictureRows(const ImageDesc* image, bool colour, const uint8_t* paletteRgb)
      : image_(image), colour_(colour), paletteRgb_(paletteRgb) {}

  void ReadRow(uint32_t y, uint8_t* out) override {
    const uint8_t* row = imageRow(image_, image_->startY + y);
    const uint32_t width = image_->endX - image_->startX + 1;
    if (image_->header->biBitCount == 24) {
      const uint8_t* bgr = row + 3 * size_t(image_->startX);
      for (uint32_t x = 0; x < width; ++x, bgr += 3, out += 3) {
        out[0] = bgr[2];
        out[1] = bgr[1];
        out[2] = bgr[0];
      }
    } else if (!colour_) {
      std::memcpy(out, row + image_->startX, width);
    } else {
      const uint8_t* index = row + image_->startX;
      for (uint32_t x = 0; x < width; ++x, out += 3) {
        std::memcpy(out, paletteRgb_ + 3 * index[x], 3);
      }
    }
  }

 private:
  const ImageDesc* image_;
  bool colour_;
  const uint8_t* paletteRgb_;
};

class FileSink final : public jpeg::ByteSink {
 public:
  bool Write(const uint8_t* data, size_t size) override {
    return codecWrite(&jpegIo, data, uint32_t(size)) == kImageOk;
  }
};

int32_t codeOf(jpeg::Status status) {
  switch (status) {
    case jpeg::Status::kOk:
      return kImageOk;
    case jpeg::Status::kBadArgument:
      return kImageBadRange;
    case jpeg::Status::kNoMemory:
      return kImageNoMemory;
    case jpeg::Status::kWriteFailed:
      break;
  }
  return kImageWriteFailed;
}

}  // namespace

int32_t saveJpeg(const char* fileName, ImageDesc* image, int32_t quality, int32_t mode,
                 int32_t xDpi, int32_t yDpi) {
  int32_t rc = checkImage8or24(image);
  if (rc != kImageOk) return rc;
  const uint32_t depth = image->header->biBitCount;
  const bool grey = depth == 8 && (image->imageType & kImageGrey) != 0;
  if (depth == 8 && !grey && image->palette == nullptr) return kImageBadRange;

  // Colours of the palette as R, G, B; entries the memory block does not hold are black.
  uint8_t paletteRgb[256 * 3] = {};
  if (depth == 8 && !grey) {
    const uint32_t present = imagePaletteCapacity(image);
    for (uint32_t i = 0; i < 256 && i < present; ++i) {
      paletteRgb[3 * i] = image->palette[i].rgbRed;
      paletteRgb[3 * i + 1] = image->palette[i].rgbGreen;
      paletteRgb[3 * i + 2] = image->palette[i].rgbBlue;
    }
  }

  jpeg::EncodeParams params;
  params.width = image->endX - image->startX + 1;
  params.height = image->endY - image->startY + 1;
  params.colour = !grey;
  params.quality = quality;
  params.mode = mode;
  params.xDpi = xDpi;
  params.yDpi = yDpi;

  PictureRows rows(image, !grey, paletteRgb);
  CodecLock lock(Codec::kJpegWriter);
  if (codecCreate(&jpegIo, fileName) != kImageOk) return kImageCannotCreate;
  FileSink sink;
  rc = codeOf(jpeg::Encode(params, rows, sink));
  return codecFinish(&jpegIo, fileName, rc);
}
