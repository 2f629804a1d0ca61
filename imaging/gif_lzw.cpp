#include "imaging/gif_lzw.h"

#include <cstring>

#include "imaging/image.h"

namespace {

constexpr uint32_t kMaxWidth = 12;
constexpr uint32_t kLastCode = GifLzwEncoder::kMaxCodes - 1;
constexpr uint32_t kSubBlockBytes = 254;

}  // namespace

void GifLzwEncoder::begin(int codeSize, uint8_t* work, CodecIo* io) {
  firstChild_ = reinterpret_cast<uint16_t*>(work);
  nextSibling_ = firstChild_ + kMaxCodes;
  lastByte_ = work + 4 * kMaxCodes;
  out_ = work + kDictionaryBytes;
  io_ = io;
  codeSize_ = uint32_t(codeSize);
  clearCode_ = 1u << codeSize_;
  havePrefix_ = false;
  bitBuffer_ = 0;
  bitCount_ = 0;
  outPos_ = 0;
  blockFill_ = 0;
  resetDictionary();
  emit(clearCode_);  // cannot fail: the output buffer is empty, nothing is written yet
}

void GifLzwEncoder::resetDictionary() {
  // Assigned codes clear their own child link when they are assigned; only the roots remain.
  std::memset(firstChild_, 0, clearCode_ * sizeof(uint16_t));
  nextCode_ = clearCode_ + 2;
  width_ = codeSize_ + 1;
  emittedSinceClear_ = 0;
}

int32_t GifLzwEncoder::put(const uint8_t* pixels, uint32_t count) {
  uint32_t i = 0;
  if (!havePrefix_) {
    if (count == 0) return kImageOk;
    prefix_ = pixels[0];
    havePrefix_ = true;
    i = 1;
  }
  uint32_t prefix = prefix_;
  for (; i < count; ++i) {
    const uint8_t c = pixels[i];
    uint32_t child = firstChild_[prefix];
    while (child != 0 && lastByte_[child] != c) child = nextSibling_[child];
    if (child != 0) {
      prefix = child;
      continue;
    }
    const uint32_t code = nextCode_++;
    lastByte_[code] = c;
    firstChild_[code] = 0;
    nextSibling_[code] = firstChild_[prefix];
    firstChild_[prefix] = uint16_t(code);
    int32_t rc = emit(prefix);
    prefix = c;
    if (rc == kImageOk && code == kLastCode) {
      rc = emit(clearCode_);
      resetDictionary();
    }
    if (rc != kImageOk) return rc;
  }
  prefix_ = prefix;
  return kImageOk;
}

int32_t GifLzwEncoder::finish() {
  int32_t rc = havePrefix_ ? emit(prefix_) : kImageOk;
  if (rc == kImageOk) rc = emit(clearCode_ + 1);
  if (rc == kImageOk && bitCount_ > 0) rc = pushByte(uint8_t(bitBuffer_));
  if (rc != kImageOk) return rc;
  if (blockFill_ > 0) out_[blockStart_] = uint8_t(blockFill_);
  out_[outPos_++] = 0;  // block terminator; a partial block always leaves room for it
  return flushOutput();
}

int32_t GifLzwEncoder::emit(uint32_t code) {
  bitBuffer_ |= code << bitCount_;
  bitCount_ += width_;
  while (bitCount_ >= 8) {
    const int32_t rc = pushByte(uint8_t(bitBuffer_));
    if (rc != kImageOk) return rc;
    bitBuffer_ >>= 8;
    bitCount_ -= 8;
  }
  if (code == clearCode_) {
    width_ = codeSize_ + 1;
    emittedSinceClear_ = 0;
  } else if (code != clearCode_ + 1) {
    ++emittedSinceClear_;
    // A decoder adds one string per code after the first and widens when its next free code
    // reaches 2^width; that next code is clearCode + 2 + emitted - 1.
    if (clearCode_ + 2 + emittedSinceClear_ > (1u << width_) && width_ < kMaxWidth) ++width_;
  }
  return kImageOk;
}

int32_t GifLzwEncoder::pushByte(uint8_t byte) {
  if (blockFill_ == 0) blockStart_ = outPos_++;
  out_[outPos_++] = byte;
  if (++blockFill_ == kSubBlockBytes) {
    out_[blockStart_] = uint8_t(kSubBlockBytes);
    blockFill_ = 0;
    if (outPos_ + 1 + kSubBlockBytes > kOutputBytes) return flushOutput();
  }
  return kImageOk;
}

int32_t GifLzwEncoder::flushOutput() {
  const uint32_t size = outPos_;
  outPos_ = 0;
  return codecWrite(io_, out_, size);
}
