// BMP reader. Accepts "BM" files with a 12-byte (OS/2) or a 40-byte or longer info header:
//
//   offset 0   "BM", file size, two reserved words, bfOffBits      (14 bytes)
//   offset 14  info header (biSize, width, height, planes, bit count, compression, ...)
//   14+biSize  palette: 4-byte blue, green, red, 0 entries (3 bytes after a 12-byte header)
//   bfOffBits  pixel rows, bottom-up (top-down when the height is negative), padded to 4
//
// Bit count and compression pairs decoded: 1 (any of 0..3, bits copied), 4 (0, or 2 =
// RLE4), 8 (0, or 1 = RLE8), 16 (0 = 5-5-5, or 3 with masks: 5-6-5 when red is 0xF800 and
// green 0x07E0, else 5-5-5), 24 (any of 0..3, bytes copied), 32 (0, or 3 with the channel
// masks). Run-length data may not jump (escape 0, 2), run beyond a row's padded length
// (pixels in the padding are dropped) or end before the last row. Top-down files are read when
// uncompressed and refused (-9) when run-length coded. Nothing is read outside the file or written
// outside the target's rows and palette, whatever the header says: the whole data a read needs must
// lie inside the file.

#include "imaging/bmp_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "imaging/codec_io.h"

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
// Pixel data is read in chunks of whole rows of about this size.
constexpr uint32_t kChunkBytes = 98304;

CodecIo bmpIo;  // the reader's slots, used under the BMP lock only

inline uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// What the reader remembers between its steps.
struct BmpLayout {
  BitmapInfoHeader info;
  uint32_t fileSize;
  uint32_t offBits;
  uint32_t paletteOffset;
  uint32_t paletteEntryBytes;
  bool rgb565;
  uint32_t masks[3];  // red, green, blue for 32-bit files with compression 3
};

// Reads exactly `size` bytes at `offset`: false when the file is shorter.
bool readAt(uint32_t offset, void* data, uint32_t size) {
  return codecSeek(&bmpIo, offset) == kImageOk && codecRead(&bmpIo, data, size) == size;
}

// Opens the file and reads its headers; the file stays open on success.
int32_t readLayout(const char* fileName, BmpLayout* layout) {
  *layout = BmpLayout{};
  if (codecOpen(&bmpIo, fileName) != kImageOk) return kImageCannotOpen;
  uint8_t head[kFileHeaderBytes + kInfoHeaderBytes];
  if (codecRead(&bmpIo, head, sizeof(head)) != sizeof(head) || head[0] != 'B' || head[1] != 'M') {
    return kImageNotBmp;
  }
  if (!fileSize(bmpIo.file, &layout->fileSize)) return kImageBadData;
  layout->offBits = le32(head + 10);
  const uint8_t* h = head + kFileHeaderBytes;
  BitmapInfoHeader& info = layout->info;
  info.biSize = le32(h);
  if (info.biSize < 13) {
    info.biWidth = le16(h + 4);
    info.biHeight = le16(h + 6);
    info.biPlanes = le16(h + 8);
    info.biBitCount = le16(h + 10);
    layout->paletteEntryBytes = 3;
  } else {
    info.biWidth = static_cast<int32_t>(le32(h + 4));
    info.biHeight = static_cast<int32_t>(le32(h + 8));
    info.biPlanes = le16(h + 12);
    info.biBitCount = le16(h + 14);
    info.biCompression = le32(h + 16);
    info.biSizeImage = le32(h + 20);
    info.biXPelsPerMeter = static_cast<int32_t>(le32(h + 24));
    info.biYPelsPerMeter = static_cast<int32_t>(le32(h + 28));
    info.biClrUsed = le32(h + 32);
    info.biClrImportant = le32(h + 36);
    layout->paletteEntryBytes = 4;
  }
  const uint32_t bits = info.biBitCount;
  if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == INT32_MIN || bits == 0 ||
      bits > 32 || layout->offBits > layout->fileSize ||
      kFileHeaderBytes + static_cast<uint64_t>(info.biSize) > layout->fileSize) {
    return kImageBadData;
  }
  layout->paletteOffset = kFileHeaderBytes + info.biSize;
  if (info.biClrUsed == 0) info.biClrUsed = bits < 16 ? 1u << bits : 0;
  if (info.biClrImportant == 0) info.biClrImportant = info.biClrUsed;
  if (info.biSizeImage == 0) {
    const uint64_t height = static_cast<uint64_t>(
        info.biHeight < 0 ? -static_cast<int64_t>(info.biHeight) : info.biHeight);
    const uint64_t size =
        (static_cast<uint64_t>(bits) * static_cast<uint32_t>(info.biWidth) + 31) / 32 * 4 * height;
    if (size > UINT32_MAX) return kImageBadData;
    info.biSizeImage = static_cast<uint32_t>(size);
  }
  // Channel masks follow a 40-byte header (and sit at the same offset inside longer ones).
  if (info.biCompression == 3 && (bits == 16 || bits == 32)) {
    uint8_t m[12];
    const uint32_t wanted = bits == 16 ? 8 : 12;
    if (!readAt(kFileHeaderBytes + kInfoHeaderBytes, m, wanted)) return kImageBadData;
    layout->masks[0] = le32(m);
    layout->masks[1] = le32(m + 4);
    layout->masks[2] = bits == 32 ? le32(m + 8) : 0;
    layout->rgb565 = bits == 16 && layout->masks[0] == 0xF800 && layout->masks[1] == 0x07E0;
  }
  return kImageOk;
}

// One channel of a 32-bit pixel under a contiguous mask, scaled to 8 bits.
struct MaskChannel {
  uint32_t mask = 0;
  uint32_t shift = 0;
  uint32_t width = 0;

  explicit MaskChannel(uint32_t m) : mask(m) {
    if (m == 0) return;
    while (((m >> shift) & 1) == 0) ++shift;
    while (width < 32 - shift && ((m >> (shift + width)) & 1) != 0) ++width;
  }
  uint8_t operator()(uint32_t pixel) const {
    if (width == 0) return 0;
    uint32_t v = (pixel & mask) >> shift;
    if (width >= 8) return static_cast<uint8_t>(v >> (width - 8));
    // Repeat the bits downwards so that the largest value becomes 255.
    uint32_t out = 0;
    for (int32_t filled = 8; filled > 0; filled -= static_cast<int32_t>(width)) {
      out |= filled >= static_cast<int32_t>(width) ? v << (filled - width) : v >> (width - filled);
    }
    return static_cast<uint8_t>(out);
  }
};

inline uint8_t expand5(uint32_t v) {
  return static_cast<uint8_t>((v << 3) | (v >> 2));
}
inline uint8_t expand6(uint32_t v) {
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// Decodes one uncompressed file row into a target row.
class RowDecoder {
 public:
  RowDecoder(const BmpLayout& layout, const ImageDesc& image, uint32_t columns)
      : bits_(layout.info.biBitCount),
        compression_(layout.info.biCompression),
        rgb565_(layout.rgb565),
        red_(layout.masks[0]),
        green_(layout.masks[1]),
        blue_(layout.masks[2]),
        startX_(image.startX),
        columns_(columns) {}

  void decode(const uint8_t* src, uint8_t* dst) const {
    switch (bits_) {
      case 1:
        for (uint32_t c = 0; c < columns_; ++c) {
          const uint32_t x = startX_ + c;
          const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
          if ((src[c >> 3] & (0x80 >> (c & 7))) != 0) {
            dst[x >> 3] = static_cast<uint8_t>(dst[x >> 3] | bit);
          } else {
            dst[x >> 3] = static_cast<uint8_t>(dst[x >> 3] & ~bit);
          }
        }
        break;
      case 4:
        for (uint32_t c = 0; c < columns_; ++c) {
          dst[startX_ + c] = (c & 1) == 0 ? src[c >> 1] >> 4 : src[c >> 1] & 0x0F;
        }
        break;
      case 8:
        std::memcpy(dst + startX_, src, columns_);
        break;
      case 16: {
        uint8_t* out = dst + static_cast<size_t>(startX_) * 3;
        for (uint32_t c = 0; c < columns_; ++c, src += 2, out += 3) {
          const uint32_t v = le16(src);
          out[0] = expand5(v & 0x1F);
          if (rgb565_) {
            out[1] = expand6((v >> 5) & 0x3F);
            out[2] = expand5(v >> 11);
          } else {
            out[1] = expand5((v >> 5) & 0x1F);
            out[2] = expand5((v >> 10) & 0x1F);
          }
        }
        break;
      }
      case 24:
        std::memcpy(dst + static_cast<size_t>(startX_) * 3, src, columns_ * 3u);
        break;
      default: {  // 32
        uint8_t* out = dst + static_cast<size_t>(startX_) * 3;
        for (uint32_t c = 0; c < columns_; ++c, src += 4, out += 3) {
          if (compression_ == 3) {
            const uint32_t v = le32(src);
            out[0] = blue_(v);
            out[1] = green_(v);
            out[2] = red_(v);
          } else {
            out[0] = src[0];
            out[1] = src[1];
            out[2] = src[2];
          }
        }
        break;
      }
    }
  }

 private:
  uint32_t bits_;
  uint32_t compression_;
  bool rgb565_;
  MaskChannel red_;
  MaskChannel green_;
  MaskChannel blue_;
  uint32_t startX_;
  uint32_t columns_;
};

uint8_t* targetRow(const ImageDesc& image, uint32_t pictureRow) {
  const uint32_t height = static_cast<uint32_t>(image.header->biHeight);
  return image.bits + static_cast<size_t>(height - 1 - pictureRow) * image.rowBytes;
}

int32_t readUncompressed(const BmpLayout& layout, ImageDesc& image, uint32_t rows,
                         uint32_t columns) {
  const BitmapInfoHeader& info = layout.info;
  const bool topDown = info.biHeight < 0;
  const uint32_t fileHeight =
      topDown ? static_cast<uint32_t>(-info.biHeight) : static_cast<uint32_t>(info.biHeight);
  const uint64_t fileRowBytes =
      (static_cast<uint64_t>(info.biBitCount) * static_cast<uint32_t>(info.biWidth) + 31) / 32 * 4;
  // Bottom-up files keep their top rows, which come last in the file.
  const uint32_t skip = topDown ? 0 : fileHeight - rows;
  const uint64_t first = layout.offBits + fileRowBytes * skip;
  if (first + fileRowBytes * rows > layout.fileSize) return kImageBadData;

  // fileRowBytes is below the file size here, so a chunk fits in 32 bits.
  const uint32_t rowBytes = static_cast<uint32_t>(fileRowBytes);
  const uint32_t chunkRows = std::max<uint32_t>(1, std::min(rows, kChunkBytes / rowBytes));
  uint8_t* chunk = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(chunkRows) * rowBytes));
  if (chunk == nullptr) return kImageNoMemory;
  const RowDecoder decoder(layout, image, columns);
  int32_t rc =
      codecSeek(&bmpIo, static_cast<uint32_t>(first)) == kImageOk ? kImageOk : kImageBadData;
  for (uint32_t done = 0; rc == kImageOk && done < rows;) {
    const uint32_t n = std::min(chunkRows, rows - done);
    if (codecRead(&bmpIo, chunk, n * rowBytes) != n * rowBytes) {
      rc = kImageBadData;
      break;
    }
    for (uint32_t i = 0; i < n; ++i, ++done) {
      // The i-th row read is the picture's row `done` from the top for top-down files and
      // from the bottom of the kept rows for bottom-up ones.
      const uint32_t pictureRow = topDown ? done : rows - 1 - done;
      decoder.decode(chunk + static_cast<size_t>(i) * rowBytes,
                     targetRow(image, image.startY + pictureRow));
    }
  }
  std::free(chunk);
  return rc;
}

// Buffered bytes of the run-length stream, never past the end of the file.
class StreamReader {
 public:
  StreamReader(uint8_t* buffer, uint32_t capacity, uint32_t available)
      : buffer_(buffer), capacity_(capacity), left_(available) {}
  bool next(uint8_t* byte) {
    if (pos_ == len_) {
      if (left_ == 0) return false;
      const uint32_t want = std::min(capacity_, left_);
      len_ = codecRead(&bmpIo, buffer_, want);
      pos_ = 0;
      if (len_ != want) return false;
      left_ -= want;
    }
    *byte = buffer_[pos_++];
    return true;
  }

 private:
  uint8_t* buffer_;
  uint32_t capacity_;
  uint32_t left_;
  uint32_t len_ = 0;
  uint32_t pos_ = 0;
};

int32_t readRunLength(const BmpLayout& layout, ImageDesc& image, uint32_t rows, uint32_t columns) {
  const BitmapInfoHeader& info = layout.info;
  if (info.biHeight < 0) return kImageBadData;  // run-length files are bottom-up only
  const bool four = info.biBitCount == 4;
  const uint32_t fileWidth = static_cast<uint32_t>(info.biWidth);
  const uint32_t fileHeight = static_cast<uint32_t>(info.biHeight);
  const uint32_t skip = fileHeight - rows;
  // Runs may fill the row's padding (ImageMagick codes rows to their padded length); those
  // pixels are dropped. A run beyond the padded row is broken data.
  const uint64_t paddedPixels =
      (static_cast<uint64_t>(info.biBitCount) * fileWidth + 31) / 32 * 32 / info.biBitCount;
  const uint32_t rowLimit =
      paddedPixels > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(paddedPixels);

  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(kChunkBytes));
  uint8_t* line = static_cast<uint8_t*>(std::calloc(columns, 1));
  if (buffer == nullptr || line == nullptr) {
    std::free(buffer);
    std::free(line);
    return kImageNoMemory;
  }
  StreamReader in(buffer, kChunkBytes, layout.fileSize - layout.offBits);
  int32_t rc = codecSeek(&bmpIo, layout.offBits) == kImageOk ? kImageOk : kImageBadData;
  uint32_t fileRow = 0;  // counted from the bottom
  uint32_t x = 0;
  auto flushRow = [&]() {
    if (fileRow >= skip) {
      std::memcpy(targetRow(image, image.startY + (fileHeight - 1 - fileRow)) + image.startX, line,
                  columns);
    }
    std::memset(line, 0, columns);
    ++fileRow;
    x = 0;
  };
  auto put = [&](uint8_t index) {
    if (x < columns) line[x] = index;
    ++x;
  };
  while (rc == kImageOk && fileRow < fileHeight) {
    uint8_t count;
    uint8_t value;
    if (!in.next(&count) || !in.next(&value)) {
      rc = kImageBadData;
      break;
    }
    if (count > 0) {  // encoded run
      if (count > rowLimit - x) {
        rc = kImageBadData;
        break;
      }
      for (uint32_t i = 0; i < count; ++i) {
        put(four ? ((i & 1) == 0 ? value >> 4 : value & 0x0F) : value);
      }
    } else if (value == 0) {  // end of line
      flushRow();
    } else if (value == 1) {  // end of bitmap
      flushRow();
      break;
    } else if (value == 2) {  // position jump: not accepted
      rc = kImageBadData;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      if (value > rowLimit - x) {
        rc = kImageBadData;
        break;
      }
      const uint32_t bytes = four ? (value + 1u) / 2 : value;
      uint8_t b = 0;
      for (uint32_t i = 0; i < value && rc == kImageOk; ++i) {
        if ((!four || (i & 1) == 0) && !in.next(&b)) rc = kImageBadData;
        put(four ? ((i & 1) == 0 ? b >> 4 : b & 0x0F) : b);
      }
      if (rc == kImageOk && (bytes & 1) != 0 && !in.next(&b)) rc = kImageBadData;
    }
  }
  std::free(buffer);
  std::free(line);
  return rc;
}

int32_t readPalette(const BmpLayout& layout, ImageDesc& image) {
  const uint32_t bits = layout.info.biBitCount;
  if (bits >= 16) {
    image.colors = 0;
    return kImageOk;
  }
  const uint32_t count =
      std::min<uint32_t>({layout.info.biClrUsed, 256u, imagePaletteCapacity(&image)});
  uint8_t raw[256 * 4];
  const uint32_t bytes = count * layout.paletteEntryBytes;
  if (bytes > 0 && !readAt(layout.paletteOffset, raw, bytes)) return kImageBadData;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = raw + i * layout.paletteEntryBytes;
    image.palette[i] = RgbQuad{e[0], e[1], e[2], 0};
  }
  image.colors = static_cast<int32_t>(count);
  return kImageOk;
}

bool decodable(uint32_t bits, uint32_t compression) {
  switch (bits) {
    case 1:
    case 24:
      return compression <= 3;
    case 4:
      return compression == 0 || compression == 2;
    case 8:
      return compression == 0 || compression == 1;
    case 16:
    case 32:
      return compression == 0 || compression == 3;
    default:
      return false;
  }
}

int32_t loadLocked(const char* fileName, ImageDesc* image) {
  BmpLayout layout;
  int32_t rc = readLayout(fileName, &layout);
  if (rc != kImageOk) return rc;
  const BitmapInfoHeader& info = layout.info;
  const uint32_t fileBits = info.biBitCount;
  const uint32_t imageBits = image->header->biBitCount;
  const bool fits = fileBits == imageBits || (imageBits == 8 && fileBits == 4) ||
                    (imageBits == 24 && (fileBits == 16 || fileBits == 32));
  if (!fits) return kImageBadDepth;
  if (!decodable(fileBits, info.biCompression)) return kImageBadData;
  // Palette pictures need a palette to read into.
  if (fileBits < 16 && imagePaletteCapacity(image) == 0) return kImageBadRange;

  const uint32_t fileHeight = info.biHeight < 0 ? static_cast<uint32_t>(-info.biHeight)
                                                : static_cast<uint32_t>(info.biHeight);
  const uint32_t rows = std::min(fileHeight, image->endY - image->startY + 1);
  const uint32_t columns =
      std::min(static_cast<uint32_t>(info.biWidth), image->endX - image->startX + 1);
  const bool runLength =
      (fileBits == 8 && info.biCompression == 1) || (fileBits == 4 && info.biCompression == 2);
  rc = runLength ? readRunLength(layout, *image, rows, columns)
                 : readUncompressed(layout, *image, rows, columns);
  if (rc != kImageOk) return rc;
  rc = readPalette(layout, *image);
  if (rc != kImageOk) return rc;
  image->imageType &= ~kImageGrey;
  if (isGreyImage(image)) image->imageType |= kImageGrey;
  return kImageOk;
}

}  // namespace

int32_t readBmpInfo(const char* fileName, BitmapInfoHeader* header) {
  if (header == nullptr) return kImageBadRange;
  CodecLock lock(Codec::kBmpReader);
  BmpLayout layout;
  const int32_t rc = readLayout(fileName, &layout);
  codecClose(&bmpIo);
  if (rc == kImageOk) *header = layout.info;
  return rc;
}

int32_t loadBmp(const char* fileName, ImageDesc* image) {
  const int32_t check = checkImage1to24(image);
  if (check != kImageOk) return check;
  CodecLock lock(Codec::kBmpReader);
  const int32_t rc = loadLocked(fileName, image);
  codecClose(&bmpIo);
  return rc;
}
