// The forward DCT is the Loeffler-Ligtenberg-Moschytz factorisation in integer arithmetic:
// 13-bit fixed-point constants, a first (row) pass that keeps 2 extra bits of precision and
// a second (column) pass that removes them together with the 8 x 8 normalisation, leaving
// outputs scaled by 8. Every right shift rounds by adding half first.
#include "imaging/jpeg_fdct.h"

namespace jpeg {
namespace {

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

// cos-derived constants scaled by 2^13.
constexpr int32_t kFix0_298631336 = 2446;
constexpr int32_t kFix0_390180644 = 3196;
constexpr int32_t kFix0_541196100 = 4433;
constexpr int32_t kFix0_765366865 = 6270;
constexpr int32_t kFix0_899976223 = 7373;
constexpr int32_t kFix1_175875602 = 9633;
constexpr int32_t kFix1_501321110 = 12299;
constexpr int32_t kFix1_847759065 = 15137;
constexpr int32_t kFix1_961570560 = 16069;
constexpr int32_t kFix2_053119869 = 16819;
constexpr int32_t kFix2_562915447 = 20995;
constexpr int32_t kFix3_072711026 = 25172;

inline int32_t Descale(int32_t x, int n) {
  return (x + (int32_t{1} << (n - 1))) >> n;
}

// One 8-point transform over elements p[0], p[stride], ... p[7 * stride].
// The even outputs 0 and 4 are shifted left by `evenUp` (pass 1) or descaled by
// `evenDown` (pass 2); the rotated outputs are descaled by `rotDown`.
inline void Transform8(int32_t* p, int stride, int evenUp, int evenDown, int rotDown) {
  int32_t t0 = p[0] + p[7 * stride];
  int32_t t7 = p[0] - p[7 * stride];
  int32_t t1 = p[stride] + p[6 * stride];
  int32_t t6 = p[stride] - p[6 * stride];
  int32_t t2 = p[2 * stride] + p[5 * stride];
  int32_t t5 = p[2 * stride] - p[5 * stride];
  int32_t t3 = p[3 * stride] + p[4 * stride];
  int32_t t4 = p[3 * stride] - p[4 * stride];

  // Even part.
  int32_t t10 = t0 + t3;
  int32_t t13 = t0 - t3;
  int32_t t11 = t1 + t2;
  int32_t t12 = t1 - t2;
  if (evenDown == 0) {
    p[0] = (t10 + t11) * (1 << evenUp);
    p[4 * stride] = (t10 - t11) * (1 << evenUp);
  } else {
    p[0] = Descale(t10 + t11, evenDown);
    p[4 * stride] = Descale(t10 - t11, evenDown);
  }
  int32_t z1 = (t12 + t13) * kFix0_541196100;
  p[2 * stride] = Descale(z1 + t13 * kFix0_765366865, rotDown);
  p[6 * stride] = Descale(z1 - t12 * kFix1_847759065, rotDown);

  // Odd part.
  int32_t s1 = t4 + t7;
  int32_t s2 = t5 + t6;
  int32_t s3 = t4 + t6;
  int32_t s4 = t5 + t7;
  int32_t s5 = (s3 + s4) * kFix1_175875602;
  t4 *= kFix0_298631336;
  t5 *= kFix2_053119869;
  t6 *= kFix3_072711026;
  t7 *= kFix1_501321110;
  s1 *= -kFix0_899976223;
  s2 *= -kFix2_562915447;
  s3 = s3 * -kFix1_961570560 + s5;
  s4 = s4 * -kFix0_390180644 + s5;
  p[7 * stride] = Descale(t4 + s1 + s3, rotDown);
  p[5 * stride] = Descale(t5 + s2 + s4, rotDown);
  p[3 * stride] = Descale(t6 + s2 + s3, rotDown);
  p[stride] = Descale(t7 + s1 + s4, rotDown);
}

}  // namespace

void ForwardDct(int32_t block[kBlockSize]) {
  for (int row = 0; row < 8; ++row) {
    Transform8(block + row * 8, 1, kPass1Bits, 0, kConstBits - kPass1Bits);
  }
  for (int col = 0; col < 8; ++col) {
    Transform8(block + col, 8, 0, kPass1Bits, kConstBits + kPass1Bits);
  }
}

void PrepareQuantiser(const QuantTable& table, Quantiser* out) {
  for (int i = 0; i < kBlockSize; ++i) {
    const uint64_t t = table.divisor[i];
    out->half[i] = static_cast<uint32_t>(t / 2);
    // With |c| + t/2 below 2^20 and t below 2^15, a 40-bit reciprocal rounded up gives the
    // exact integer quotient: the error x / 2^40 stays below 1 / t.
    out->reciprocal[i] = ((uint64_t{1} << 40) + t - 1) / t;
  }
}

void Quantise(const int32_t coef[kBlockSize], const Quantiser& q, int16_t zigzag[kBlockSize]) {
  for (int k = 0; k < kBlockSize; ++k) {
    const int n = kZigzagToNatural[k];
    const int32_t c = coef[n];
    const uint64_t mag = static_cast<uint64_t>(c < 0 ? -c : c) + q.half[n];
    const int32_t v = static_cast<int32_t>((mag * q.reciprocal[n]) >> 40);
    zigzag[k] = static_cast<int16_t>(c < 0 ? -v : v);
  }
}

}  // namespace jpeg
