#include "imaging/tiff_ifd.h"

#include <cstring>

namespace tiff {
namespace {

enum : uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

// Offsets of the values inside the IFD block.
constexpr uint32_t kXResolutionAt = 234;
constexpr uint32_t kYResolutionAt = 242;
constexpr uint32_t kBitsPerSampleAt = 250;
constexpr uint32_t kDocumentNameAt = 256;
// The block keeps 16 bytes for the name ("Kelmet" and ten zero bytes), but the entry
// counts only the text and its one terminating zero: readers reject zero bytes inside an
// ASCII value.
constexpr char kDocumentName[] = "Kelmet";
constexpr uint32_t kDocumentNameCount = sizeof(kDocumentName);
constexpr uint32_t kDpi = 300;
constexpr uint16_t kResolutionInch = 2;

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

class EntryWriter {
 public:
  explicit EntryWriter(uint8_t* block) : block_(block) {}
  void Short(uint16_t tag, uint16_t value) { Entry(tag, kShort, 1, value); }
  void Long(uint16_t tag, uint32_t value) { Entry(tag, kLong, 1, value); }
  // An entry whose value does not fit in 4 bytes gets the file offset of its values.
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueOrOffset) {
    uint8_t* e = block_ + 2 + 12 * count_;
    Put16(e, tag);
    Put16(e + 2, type);
    Put32(e + 4, count);
    // A SHORT value fits in the first two bytes of the field; the rest stays zero.
    Put32(e + 8, valueOrOffset);
    ++count_;
  }
  int Finish() {
    Put16(block_, static_cast<uint32_t>(count_));
    Put32(block_ + 2 + 12 * count_, 0);  // no next IFD
    return count_;
  }

 private:
  uint8_t* block_;
  int count_ = 0;
};

}  // namespace

StripLayout ComputeStrips(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                          bool singleStrip) {
  StripLayout s;
  s.bytesPerRow = bitsPerPixel == 1 ? (width + 7) / 8 : bitsPerPixel / 8 * width;
  const uint64_t total = uint64_t{s.bytesPerRow} * height;
  if (!singleStrip && total > kStripBytes) {
    s.rowsPerStrip = kStripBytes / s.bytesPerRow;
    if (s.rowsPerStrip == 0) s.rowsPerStrip = 1;
    s.strips = (height + s.rowsPerStrip - 1) / s.rowsPerStrip;
  } else {
    s.rowsPerStrip = height;
    s.strips = 1;
  }
  return s;
}

uint32_t ColorMapOffset(uint32_t strips) {
  return strips > 1 ? kArraysOffset + 8 * strips : kArraysOffset;
}

uint32_t StripDataOffset(uint32_t strips, uint32_t colorMapValues) {
  return kArraysOffset + 8 * strips + 2 * colorMapValues;
}

void BuildHeader(uint8_t header[kHeaderSize]) {
  header[0] = 'I';
  header[1] = 'I';
  Put16(header + 2, 42);
  Put32(header + 4, kIfdOffset);
}

int BuildIfdBlock(const IfdParams& p, uint8_t block[kIfdBlockSize]) {
  std::memset(block, 0, kIfdBlockSize);
  Put32(block + kXResolutionAt, kDpi);
  Put32(block + kXResolutionAt + 4, 1);
  Put32(block + kYResolutionAt, kDpi);
  Put32(block + kYResolutionAt + 4, 1);
  for (int i = 0; i < 3; ++i) Put16(block + kBitsPerSampleAt + 2 * i, 8);
  std::memcpy(block + kDocumentNameAt, kDocumentName, sizeof(kDocumentName));

  const bool rgb = p.bitsPerPixel == 24;
  const uint32_t strips = p.layout.strips;
  EntryWriter w(block);
  w.Long(254, 0);   // NewSubfileType
  w.Short(255, 1);  // SubfileType: full-resolution image
  w.Short(256, static_cast<uint16_t>(p.width));
  w.Short(257, static_cast<uint16_t>(p.height));
  if (rgb) {
    w.Entry(258, kShort, 3, kIfdOffset + kBitsPerSampleAt);
  } else {
    w.Short(258, static_cast<uint16_t>(p.bitsPerPixel));
  }
  w.Short(259, p.compression);
  w.Short(262, p.photometric);
  if (p.bitsPerPixel == 1 && strips == 1) {
    w.Short(266, 1);  // FillOrder: most significant bit first
  } else {
    w.Entry(269, kAscii, kDocumentNameCount, kIfdOffset + kDocumentNameAt);
  }
  if (strips == 1) {
    w.Long(273, p.firstStripOffset);
  } else {
    w.Entry(273, kLong, strips, kArraysOffset);
  }
  w.Short(277, rgb ? 3 : 1);  // SamplesPerPixel
  w.Long(278, p.layout.rowsPerStrip);
  if (strips == 1) {
    w.Long(279, p.firstStripBytes);
  } else {
    w.Entry(279, kLong, strips, kArraysOffset + 4 * strips);
  }
  w.Entry(282, kRational, 1, kIfdOffset + kXResolutionAt);
  w.Entry(283, kRational, 1, kIfdOffset + kYResolutionAt);
  w.Short(284, 1);  // PlanarConfiguration: chunky
  w.Short(296, kResolutionInch);
  if (p.compression == kCompressionLzw) w.Short(317, 1);  // Predictor: none
  if (p.colorMapValues > 0) w.Entry(320, kShort, p.colorMapValues, ColorMapOffset(strips));
  return w.Finish();
}

}  // namespace tiff
