#pragma once
// Forward DCT and quantiser of the JPEG writer.

#include <cstdint>

#include "imaging/jpeg_tables.h"

namespace jpeg {

// Accurate integer forward DCT of one 8 x 8 block in place. Input: level-shifted samples
// (-128..127), row-major. Output: 8 times the true DCT coefficients, row-major.
void ForwardDct(int32_t block[kBlockSize]);

// Precomputed divisors of one quantisation table for the quantiser below.
struct Quantiser {
  uint32_t half[kBlockSize];        // divisor / 2
  uint64_t reciprocal[kBlockSize];  // ceil(2^40 / divisor)
};

void PrepareQuantiser(const QuantTable& table, Quantiser* out);

// Quantises DCT output c (natural order) with divisor t: sign(c) x ((|c| + t / 2) / t).
// The result is stored in zig-zag order.
void Quantise(const int32_t coef[kBlockSize], const Quantiser& q, int16_t zigzag[kBlockSize]);

}  // namespace jpeg
