#include "imaging/tiff_packbits.h"

namespace tiff {
namespace {

constexpr size_t kMaxRun = 128;

}  // namespace

void PackBitsRow(const uint8_t* row, size_t size, Output& out) {
  size_t i = 0;
  while (i < size) {
    // Length of the run of equal bytes starting at i.
    size_t run = 1;
    while (i + run < size && run < kMaxRun && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.Byte(static_cast<uint8_t>(1 - static_cast<int>(run)));
      out.Byte(row[i]);
      i += run;
      continue;
    }
    // Literal bytes up to the next run of three equal bytes.
    size_t end = i;
    while (end < size && end - i < kMaxRun) {
      if (end + 2 < size && row[end] == row[end + 1] && row[end] == row[end + 2]) break;
      ++end;
    }
    out.Byte(static_cast<uint8_t>(end - i - 1));
    out.Bytes(row + i, end - i);
    i = end;
  }
}

}  // namespace tiff
