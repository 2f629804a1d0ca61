#include "imaging/g4_coder.h"

#include <new>
#include <utility>

#include "imaging/g4_codes.h"

namespace g4 {
namespace {

constexpr uint32_t kSentinels = 3;

constexpr Code kPass = {0b0001, 4};
constexpr Code kHorizontal = {0b001, 3};
// Vertical modes by a1 - b1 + 3: VL3, VL2, VL1, V0, VR1, VR2, VR3.
constexpr Code kVertical[7] = {{0b0000010, 7}, {0b000010, 6}, {0b010, 3},    {0b1, 1},
                               {0b011, 3},     {0b000011, 6}, {0b0000011, 7}};
constexpr Code kEol = {0b000000000001, 12};

inline void Put(tiff::Output& out, Code c) {
  out.PutBits(c.bits, c.length);
}

// First position at or after `from` whose bit differs from `colour` (1 white, 0 black), or
// `width` if there is none.
uint32_t NextChange(const uint8_t* row, uint32_t from, uint32_t width, int colour) {
  if (from >= width) return width;
  const uint8_t same = colour ? 0xFF : 0x00;
  uint32_t byte = from >> 3;
  // Bits that differ from the colour, limited to those at or after `from`.
  uint32_t diff = static_cast<uint8_t>(row[byte] ^ same) & (0xFFu >> (from & 7));
  const uint32_t bytes = (width + 7) >> 3;
  while (diff == 0) {
    if (++byte >= bytes) return width;
    diff = static_cast<uint8_t>(row[byte] ^ same);
  }
  const uint32_t pos = (byte << 3) + static_cast<uint32_t>(__builtin_clz(diff) - 24);
  return pos < width ? pos : width;
}

// Fills `changes` with the row's changing elements and the sentinels.
void FindChanges(const uint8_t* row, uint32_t width, uint32_t* changes) {
  uint32_t n = 0;
  uint32_t pos = 0;
  int colour = 1;
  while ((pos = NextChange(row, pos, width, colour)) < width) {
    changes[n++] = pos;
    colour ^= 1;
  }
  for (uint32_t i = 0; i < kSentinels; ++i) changes[n + i] = width;
}

}  // namespace

bool StripCoder::Allocate(uint32_t width) {
  width_ = width;
  // A row has at most `width` changes.
  const size_t entries = static_cast<size_t>(width) + kSentinels;
  reference_.reset(new (std::nothrow) uint32_t[entries]);
  coding_.reset(new (std::nothrow) uint32_t[entries]);
  return reference_ && coding_;
}

void StripCoder::BeginStrip(tiff::Output* out) {
  out_ = out;
  for (uint32_t i = 0; i < kSentinels; ++i) reference_[i] = width_;
}

void StripCoder::AddRow(const uint8_t* row) {
  FindChanges(row, width_, coding_.get());
  const uint32_t* ref = reference_.get();
  const uint32_t* cod = coding_.get();
  const int64_t width = width_;

  int64_t a0 = -1;  // the imaginary white element before the row
  int colour = 0;   // colour of a0: 0 white, 1 black
  size_t j = 0;     // cod[j] is a1, the next change after a0
  size_t k = 0;     // ref[k] is the first reference change after a0
  while (a0 < width) {
    const int64_t a1 = cod[j];
    while (ref[k] <= a0) ++k;
    // b1: the first reference change after a0 to the colour opposite a0's; changes to black
    // sit at even indices, changes to white at odd ones.
    const size_t b = k + ((k & 1) != static_cast<size_t>(colour) ? 1 : 0);
    const int64_t b1 = ref[b];
    const int64_t b2 = ref[b + 1];
    if (b2 < a1) {
      Put(*out_, kPass);
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      Put(*out_, kVertical[a1 - b1 + 3]);
      a0 = a1;
      colour ^= 1;
      ++j;
    } else {
      const int64_t a2 = cod[j + 1];
      Put(*out_, kHorizontal);
      PutRun(*out_, static_cast<uint32_t>(a1 - (a0 < 0 ? 0 : a0)), colour == 0);
      PutRun(*out_, static_cast<uint32_t>(a2 - a1), colour != 0);
      a0 = a2;
      j += 2;
    }
  }
  std::swap(reference_, coding_);
}

void StripCoder::EndStrip() {
  Put(*out_, kEol);
  Put(*out_, kEol);
  out_->PadBits();
}

void CodeRowModifiedHuffman(const uint8_t* row, uint32_t width, tiff::Output& out) {
  uint32_t pos = 0;
  int colour = 1;
  while (pos < width) {
    const uint32_t next = NextChange(row, pos, width, colour);
    PutRun(out, next - pos, colour != 0);
    pos = next;
    colour ^= 1;
  }
  out.PadBits();
}

}  // namespace g4
