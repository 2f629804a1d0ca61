/*
 * Converts one GBK byte pair to UTF-8 through iconv and appends it to out.
 */
#include <iconv.h>

#include "lister/report/gbk_text.h"

bool AppendGbkPair(unsigned char lead, unsigned char trail, std::string* out) {
  // One converter for the process; GBK carries no shift state between characters.
  static iconv_t converter = iconv_open("UTF-8", "GBK");
  // A failed iconv_open stays cached in the static, so every later call fails here too.
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char utf8[8];
  char* from = in;
  std::size_t fromLeft = sizeof in;
  char* to = utf8;
  std::size_t toLeft = sizeof utf8;
  // A nonzero fromLeft means iconv stopped before the pair ended; the reset call clears the
  // converter's state for the next call.
  if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
      fromLeft != 0) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    return false;
  }
  out->append(utf8, static_cast<std::size_t>(to - utf8));
  return true;
}
