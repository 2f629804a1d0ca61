#include "imaging/tiff_lzw.h"

#include <cstring>
#include <new>

namespace tiff {
namespace {

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstFree = 258;
constexpr uint32_t kLastAssigned = 4094;  // a clear follows its assignment
constexpr int kMinWidth = 9;

// 2^14 slots for at most 3837 strings keep the table a quarter full.
constexpr int kHashBits = 14;
constexpr uint32_t kHashSize = 1u << kHashBits;
constexpr uint32_t kHashMask = kHashSize - 1;
// Keys need 20 bits (12-bit prefix and a byte); the other 12 bits of a tag hold the
// generation, which wraps after 4095 resets and then clears the table once.
constexpr int kKeyBits = 20;
constexpr uint32_t kKeyMask = (1u << kKeyBits) - 1;
constexpr uint32_t kGenerations = 1u << (32 - kKeyBits);

inline uint32_t Slot(uint32_t key) {
  return (key * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

bool LzwCoder::Allocate() {
  tags_.reset(new (std::nothrow) uint32_t[kHashSize]);
  codes_.reset(new (std::nothrow) uint16_t[kHashSize]);
  if (!tags_ || !codes_) return false;
  std::memset(tags_.get(), 0, kHashSize * sizeof(uint32_t));
  generation_ = 0;
  return true;
}

void LzwCoder::ResetTable() {
  nextCode_ = kFirstFree;
  width_ = kMinWidth;
  // Generation 0 marks never-used slots; after a wrap every slot is made empty again.
  if (++generation_ == kGenerations) {
    std::memset(tags_.get(), 0, kHashSize * sizeof(uint32_t));
    generation_ = 1;
  }
}

void LzwCoder::BeginStrip(Output* out) {
  out_ = out;
  prefix_ = -1;
  ResetTable();
  out_->PutBits(kClearCode, width_);
}

void LzwCoder::Emit(uint32_t code) {
  out_->PutBits(code, width_);
}

// Width and table bookkeeping after a code that assigned (or, for the last code of a
// strip, would have assigned) the string nextCode_.
void LzwCoder::AfterCode() {
  ++nextCode_;
  if (nextCode_ == kLastAssigned + 1) {
    Emit(kClearCode);
    ResetTable();
  } else if (nextCode_ >= (1u << width_)) {
    ++width_;
  }
}

void LzwCoder::Add(const uint8_t* data, size_t size) {
  if (size == 0) return;
  size_t i = 0;
  if (prefix_ < 0) prefix_ = data[i++];
  uint32_t tagBase = generation_ << kKeyBits;
  for (; i < size; ++i) {
    const uint32_t key = static_cast<uint32_t>(prefix_) << 8 | data[i];
    uint32_t slot = Slot(key);
    for (;;) {
      const uint32_t tag = tags_[slot];
      if ((tag & ~kKeyMask) != tagBase) {
        // Empty: the string is new. Emit the prefix and assign the next code.
        Emit(static_cast<uint32_t>(prefix_));
        tags_[slot] = tagBase | key;
        codes_[slot] = static_cast<uint16_t>(nextCode_);
        AfterCode();
        tagBase = generation_ << kKeyBits;
        prefix_ = data[i];
        break;
      }
      if ((tag & kKeyMask) == key) {
        prefix_ = codes_[slot];
        break;
      }
      slot = (slot + 1) & kHashMask;
    }
  }
}

void LzwCoder::EndStrip() {
  if (prefix_ >= 0) {
    Emit(static_cast<uint32_t>(prefix_));
    // The reader adds a string for this code too, so the end code follows its width
    // (it stays below 4096, so the width stays at most 12 bits).
    if (++nextCode_ >= (1u << width_)) ++width_;
  }
  Emit(kEndCode);
  out_->PadBits();
  prefix_ = -1;
}

}  // namespace tiff
