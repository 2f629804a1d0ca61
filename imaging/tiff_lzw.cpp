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

// 2^14 slots for at most 3837 strings keep the table a quarter full: few collisions.
constexpr int kHashBits = 14;
constexpr uint32_t kHashSize = 1u << kHashBits;
constexpr uint32_t kHashMask = kHashSize - 1;
// A slot holds key << 12 | code. Code 4095 is never assigned, so all ones is never a string.
constexpr int kCodeBits = 12;
constexpr uint32_t kCodeMask = (1u << kCodeBits) - 1;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;

// Slot of a string: the prefix spread by 9 (one address computation) mixed with a fixed
// pseudo-random value per byte. The loop waits on each slot's load to form the next string,
// so the hash is kept to three quick operations.
struct ByteMix {
  uint16_t value[256];
};
constexpr ByteMix MakeByteMix() {
  ByteMix mix{};
  uint32_t state = 12345;
  for (auto& v : mix.value) {
    state = state * 1103515245u + 12345u;
    v = static_cast<uint16_t>((state >> 16) & kHashMask);
  }
  return mix;
}
constexpr ByteMix kByteMix = MakeByteMix();

inline uint32_t Slot(uint32_t prefix, uint8_t byte) {
  return ((prefix * 9) ^ kByteMix.value[byte]) & kHashMask;
}

}  // namespace

bool LzwCoder::Allocate() {
  slots_.reset(new (std::nothrow) uint32_t[kHashSize]);
  return slots_ != nullptr;
}

void LzwCoder::ResetTable() {
  nextCode_ = kFirstFree;
  width_ = kMinWidth;
  std::memset(slots_.get(), 0xFF, kHashSize * sizeof(uint32_t));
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
  // The matched string stays in a local so that the loop does not wait on memory for it.
  uint32_t prefix = static_cast<uint32_t>(prefix_);
  uint32_t* slots = slots_.get();
  for (; i < size; ++i) {
    const uint32_t key = prefix << 8 | data[i];
    uint32_t slot = Slot(prefix, data[i]);
    for (;;) {
      const uint32_t entry = slots[slot];
      if (entry >> kCodeBits == key) {
        prefix = entry & kCodeMask;
        break;
      }
      if (entry == kEmpty) {
        // The string is new: emit its prefix and give the string the next code.
        Emit(prefix);
        slots[slot] = key << kCodeBits | nextCode_;
        AfterCode();
        prefix = data[i];
        break;
      }
      slot = (slot + 1) & kHashMask;
    }
  }
  prefix_ = static_cast<int32_t>(prefix);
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
