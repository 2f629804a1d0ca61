#pragma once
// PackBits coding of one row (TIFF compression 32773; rows are coded separately). A header
// byte n of 0..127 is followed by n + 1 literal bytes; n of -1..-127 by one byte repeated
// 1 - n times. Row AA AA AA 01 02, for example, becomes FE AA 01 01 02.

#include <cstddef>
#include <cstdint>

#include "imaging/tiff_output.h"

namespace tiff {

void PackBitsRow(const uint8_t* row, size_t size, Output& out);

}  // namespace tiff
