/*
 * Converts one GBK byte pair to UTF-8 by way of UTF-16 and appends it to out.
 */
#include <windows.h>

#include "lister/report/gbk_text.h"

bool AppendGbkPair(unsigned char lead, unsigned char trail, std::string* out) {
  const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t wide[2];
  // MB_ERR_INVALID_CHARS makes invalid pairs fail, and any count other than one rejects the pair.
  int count = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, in, 2, wide, 2);
  if (count != 1) return false;
  char utf8[8];
  int length = WideCharToMultiByte(CP_UTF8, 0, wide, 1, utf8, sizeof utf8, nullptr, nullptr);
  if (length <= 0) return false;
  out->append(utf8, static_cast<std::size_t>(length));
  return true;
}
