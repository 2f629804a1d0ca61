#pragma once
// JPEG/JFIF encoder core: baseline sequential, 8-bit samples, either one grey component or
// Y, Cb, Cr sampled 4:2:0, with the standard Huffman tables in one pass (mode 0) or with
// tables optimised for the picture over buffered coefficients (mode 2). The pixels come from
// a row callback and the bytes go to a sink callback, so the core knows nothing of files or
// of the image record.

#include <cstddef>
#include <cstdint>

namespace jpeg {

enum class Status { kOk, kBadArgument, kNoMemory, kWriteFailed };

enum Mode { kModeStandardTables = 0, kModeOptimisedTables = 2 };

struct EncodeParams {
  uint32_t width = 0;   // 1..65535 (16-bit fields of the frame header)
  uint32_t height = 0;  // 1..65535
  bool colour = false;  // true: rows are R, G, B triples; false: one grey byte per pixel
  int quality = 75;
  int mode = kModeOptimisedTables;  // any value other than 2 counts as 0
  int xDpi = 0;                     // 0: no resolution (JFIF units 0, densities 1 and 1)
  int yDpi = 0;
};

class RowSource {
 public:
  // Fills `out` with picture row y (0 = top): width x 3 bytes (R, G, B) for colour, width
  // bytes for grey.
  virtual void ReadRow(uint32_t y, uint8_t* out) = 0;

 protected:
  ~RowSource() = default;
};

class ByteSink {
 public:
  // Takes the next bytes of the file; false means fewer bytes than asked were written.
  virtual bool Write(const uint8_t* data, size_t size) = 0;

 protected:
  ~ByteSink() = default;
};

Status Encode(const EncodeParams& params, RowSource& source, ByteSink& sink);

}  // namespace jpeg
