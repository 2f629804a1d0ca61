/*
 * Windows form of the two GBK conversions, through code page 936. A pair gives a code point only
 * when it makes exactly one UTF-16 unit, and a code point gives GBK only as two bytes with no
 * default character put in its place.
 */
#include <windows.h>

#include "lister/tree/text_coding.h"

bool GbkPairToCodePoint(unsigned char lead, unsigned char trail, char32_t* codePoint) {
  const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t wide[2];
  if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, in, 2, wide, 2) != 1) return false;
  *codePoint = wide[0];
  return true;
}

bool AppendGbkOfCodePoint(char32_t codePoint, std::string* out) {
  // GBK holds characters of the basic plane only; a surrogate pair has none.
  if (codePoint < 0x80 || codePoint > 0xFFFF) return false;
  const wchar_t wide[1] = {static_cast<wchar_t>(codePoint)};
  char gbk[4];
  BOOL usedDefault = FALSE;
  int length = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, 1, gbk, sizeof gbk, nullptr,
                                   &usedDefault);
  if (length != 2 || usedDefault) return false;
  out->append(gbk, 2);
  return true;
}
