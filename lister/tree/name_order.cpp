#include "lister/tree/name_order.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Every byte with the ASCII letters A to Z turned into a to z.
struct FoldTable {
  unsigned char folded[256];
  constexpr FoldTable() : folded() {
    for (int c = 0; c < 256; ++c) {
      folded[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
  }
};
constexpr FoldTable kFold;

}  // namespace

int CompareNames(std::string_view a, std::string_view b) {
  std::size_t common = a.size() < b.size() ? a.size() : b.size();
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a.data());
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b.data());
  // Names in a listing share long beginnings ("report-5-0.txt", "report-5-1.txt"): skip the
  // equal part eight bytes at a time.
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t p, q;
    std::memcpy(&p, x + i, 8);
    std::memcpy(&q, y + i, 8);
    if (p != q) break;
  }
  for (; i < common; ++i) {
    if (x[i] == y[i]) continue;
    unsigned char p = kFold.folded[x[i]];
    unsigned char q = kFold.folded[y[i]];
    if (p != q) return p < q ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
