#pragma once
// TIFF LZW coder of one strip: a clear code (256) first, then codes of 9 to 12 bits packed
// most significant bit first, the end-of-information code (257) last and zero bits up to
// the next byte. Strip "AAAA" (41 41 41 41), for example, is coded 256 65 258 65 257.
// The code width grows one code earlier than in GIF: after the k-th code since a clear the
// width becomes w + 1 as soon as 258 + k reaches 2^w, so the 254th code is the last of 9
// bits. When code 4094 has been assigned a clear code follows and the table starts again;
// code 4095 is never assigned.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/tiff_output.h"

namespace tiff {

class LzwCoder {
 public:
  // Allocates the string table (64 KB); false when memory is short.
  bool Allocate();

  void BeginStrip(Output* out);
  void Add(const uint8_t* data, size_t size);
  void EndStrip();

 private:
  void ResetTable();
  void Emit(uint32_t code);
  void AfterCode();

  Output* out_ = nullptr;
  int32_t prefix_ = -1;  // code of the string matched so far, -1 at the start of a strip
  uint32_t nextCode_ = 0;
  int width_ = 9;
  // Open-addressing hash table from the string (prefix << 8 | byte, 20 bits) to its code
  // (12 bits), both in one 32-bit slot (64 KB in all); a free slot is all ones.
  std::unique_ptr<uint32_t[]> slots_;
};

}  // namespace tiff
