#pragma once
// Buffered byte and bit output of the TIFF writer's strip coders. Bytes are gathered in a
// caller-owned buffer and handed to a sink when it is full and on Flush; bits are packed
// most significant bit first. The output counts every byte it was given, so the writer can
// record strip offsets, and remembers the first failed write.

#include <cstddef>
#include <cstdint>

namespace tiff {

class ByteSink {
 public:
  // Takes the next bytes; false means fewer bytes than asked were written.
  virtual bool Write(const uint8_t* data, size_t size) = 0;

 protected:
  ~ByteSink() = default;
};

class Output {
 public:
  Output(ByteSink& sink, uint8_t* buffer, size_t capacity)
      : sink_(sink), buf_(buffer), capacity_(capacity) {}

  bool failed() const { return failed_; }
  // Bytes given so far, buffered ones included; pending bits are not counted.
  uint64_t position() const { return flushed_ + used_; }

  void Byte(uint8_t b) {
    if (used_ == capacity_) Flush();
    buf_[used_++] = b;
  }
  void Bytes(const uint8_t* data, size_t size);
  // Room for `size` more bytes without a flush, for callers that fill the buffer directly.
  size_t room() const { return capacity_ - used_; }
  void Flush();

  // Appends the low n bits of `code` (n <= 24), most significant first.
  void PutBits(uint32_t code, int n) {
    acc_ = (acc_ << n) | code;
    count_ += n;
    while (count_ >= 8) {
      count_ -= 8;
      Byte(static_cast<uint8_t>(acc_ >> count_));
    }
    acc_ &= (1u << count_) - 1;
  }
  // Fills the last partial byte with zero bits.
  void PadBits() {
    if (count_ > 0) PutBits(0, 8 - count_);
  }

 private:
  ByteSink& sink_;
  uint8_t* buf_;
  size_t capacity_;
  size_t used_ = 0;
  uint64_t flushed_ = 0;
  bool failed_ = false;
  uint32_t acc_ = 0;
  int count_ = 0;
};

}  // namespace tiff
