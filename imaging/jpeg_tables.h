#pragma once
// Fixed tables of the JPEG writer: the base quantisation tables, the zig-zag order, the
// standard Huffman tables and the quality scaling that turns a base table into the one
// that is written.

#include <array>
#include <cstdint>

namespace jpeg {

constexpr int kBlockSize = 64;

using BlockOrder = std::array<uint8_t, kBlockSize>;

// Walks the 8 x 8 block along its anti-diagonals, alternating direction: up-right on even
// diagonals, down-left on odd ones.
constexpr BlockOrder MakeZigzagOrder() {
  BlockOrder order{};
  int k = 0;
  for (int d = 0; d < 15; ++d) {
    int lo = d < 8 ? 0 : d - 7;
    int hi = d < 8 ? d : 7;
    for (int i = lo; i <= hi; ++i) {
      int row = (d % 2 == 0) ? d - i : i;
      order[k++] = static_cast<uint8_t>(row * 8 + (d - row));
    }
  }
  return order;
}

constexpr BlockOrder InvertOrder(const BlockOrder& a) {
  BlockOrder inv{};
  for (int k = 0; k < kBlockSize; ++k) inv[a[k]] = static_cast<uint8_t>(k);
  return inv;
}

// kZigzagToNatural[k] is the natural (row-major) index of the k-th coefficient in zig-zag
// order; kNaturalToZigzag is its inverse.
inline constexpr BlockOrder kZigzagToNatural = MakeZigzagOrder();
inline constexpr BlockOrder kNaturalToZigzag = InvertOrder(kZigzagToNatural);

// Base tables in natural order: 0 luminance, 1 chrominance.
extern const uint8_t kBaseQuant[2][kBlockSize];

// A quantisation table as written and as used by the quantiser.
struct QuantTable {
  uint16_t written[kBlockSize];  // natural order, the values stored in DQT (1..4095)
  uint32_t divisor[kBlockSize];  // natural order, entry x 8 (32767 for a clamped entry)
  bool sixteenBit;               // some entry exceeds 255: DQT with Pq = 1
};

// Scale factor in percent for a quality: q <= 0 -> 5000, q > 100 -> 0,
// 50..100 -> 200 - 2q, 1..49 -> 5000 / q.
int QualityScale(int quality);

// Scales base table `which` (0 or 1) for `quality`.
void BuildQuantTable(int which, int quality, QuantTable* out);

// A Huffman table in DHT form: counts of codes per length 1..16 and the values in code order.
struct HuffTable {
  uint8_t bits[17];  // bits[l] = number of codes of length l; bits[0] unused
  uint8_t values[256];
  int count;  // number of values
};

// Standard tables: DC and AC, 0 luminance, 1 chrominance.
extern const HuffTable kStdDc[2];
extern const HuffTable kStdAc[2];

}  // namespace jpeg
