#include "imaging/jpeg_huffman.h"

#include <cstring>

namespace jpeg {
namespace {

constexpr int kSymbols = 257;  // 256 byte values and the reserved symbol
constexpr int kReserved = 256;
// A code length never exceeds the number of symbols, so 32 (the annex's bound) plus room
// for the deepest possible tree is enough for the length histogram.
constexpr int kMaxRawLength = kSymbols;
constexpr int kMaxLength = 16;

// Smallest non-zero count; between equal counts the larger symbol. -1 if none.
int LeastFrequent(const uint64_t* freq, int skip) {
  int best = -1;
  uint64_t bestFreq = 0;
  for (int v = 0; v < kSymbols; ++v) {
    if (v == skip || freq[v] == 0) continue;
    if (best < 0 || freq[v] <= bestFreq) {
      best = v;
      bestFreq = freq[v];
    }
  }
  return best;
}

}  // namespace

void BuildOptimalTable(const HuffCounts& counts, HuffTable* out) {
  uint64_t freq[kSymbols];
  int codeSize[kSymbols];
  int others[kSymbols];
  for (int v = 0; v < 256; ++v) freq[v] = counts.freq[v];
  freq[kReserved] = 1;
  for (int v = 0; v < kSymbols; ++v) {
    codeSize[v] = 0;
    others[v] = -1;
  }

  for (;;) {
    int v1 = LeastFrequent(freq, -1);
    int v2 = LeastFrequent(freq, v1);
    if (v2 < 0) break;
    freq[v1] += freq[v2];
    freq[v2] = 0;
    // Every symbol of both merged branches moves one level deeper; v2's chain joins v1's.
    ++codeSize[v1];
    while (others[v1] >= 0) {
      v1 = others[v1];
      ++codeSize[v1];
    }
    others[v1] = v2;
    ++codeSize[v2];
    while (others[v2] >= 0) {
      v2 = others[v2];
      ++codeSize[v2];
    }
  }

  int bits[kMaxRawLength + 1] = {};
  for (int v = 0; v < kSymbols; ++v) {
    if (codeSize[v] > 0) ++bits[codeSize[v]];
  }

  // Shorten codes longer than 16 bits: take two codes of the longest length i, give one
  // a code of length i - 1 and put the other beside a shorter code of length j, which then
  // grows to j + 1.
  for (int i = kMaxRawLength; i > kMaxLength; --i) {
    while (bits[i] > 0) {
      int j = i - 2;
      while (bits[j] == 0) --j;
      bits[i] -= 2;
      bits[i - 1] += 1;
      bits[j + 1] += 2;
      bits[j] -= 1;
    }
  }
  // Drop the reserved symbol: it holds one of the longest codes.
  int longest = kMaxLength;
  while (longest > 0 && bits[longest] == 0) --longest;
  if (longest > 0) --bits[longest];

  std::memset(out->bits, 0, sizeof(out->bits));
  for (int l = 1; l <= kMaxLength; ++l) out->bits[l] = static_cast<uint8_t>(bits[l]);

  int n = 0;
  for (int size = 1; size <= kMaxRawLength; ++size) {
    for (int v = 0; v < 256; ++v) {
      if (codeSize[v] == size) out->values[n++] = static_cast<uint8_t>(v);
    }
  }
  out->count = n;
}

void DeriveCodes(const HuffTable& table, HuffCode* out) {
  std::memset(out->code, 0, sizeof(out->code));
  std::memset(out->size, 0, sizeof(out->size));
  uint32_t code = 0;
  int k = 0;
  for (int l = 1; l <= kMaxLength; ++l) {
    for (int i = 0; i < table.bits[l] && k < table.count; ++i, ++k) {
      out->code[table.values[k]] = static_cast<uint16_t>(code);
      out->size[table.values[k]] = static_cast<uint8_t>(l);
      ++code;
    }
    code <<= 1;
  }
}

}  // namespace jpeg
