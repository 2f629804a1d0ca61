/*
 * Copies byte runs into the caller's buffer chunk by chunk, handing each full buffer to the sink.
 */
#include "imaging/tiff_output.h"

#include <cstring>

namespace tiff {

void Output::Bytes(const uint8_t* data, size_t size) {
  while (size > 0) {
    if (used_ == capacity_) Flush();
    size_t n = capacity_ - used_;
    if (n > size) n = size;
    std::memcpy(buf_ + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

void Output::Flush() {
  // After a failed write, later flushes skip the sink but still add their bytes to the count.
  if (used_ > 0 && !failed_ && !sink_.Write(buf_, used_)) failed_ = true;
  flushed_ += used_;
  used_ = 0;
}

}  // namespace tiff
