/*
 * Decodes and encodes UTF-8 one code point at a time and turns GBK text into UTF-8. DecodeUtf8 is
 * the one test of well-formed UTF-8: IsValidUtf8 runs a whole string through it. GbkToUtf8Text
 * spots the two-byte GBK shape with IsGbkLead and IsGbkTrail, gets its code point from the
 * platform's GbkPairToCodePoint, and writes it with AppendUtf8.
 */
#include "lister/tree/text_coding.h"

bool DecodeUtf8(std::string_view text, std::size_t* at, char32_t* codePoint) {
  std::size_t i = *at;
  if (i >= text.size()) return false;
  unsigned char first = static_cast<unsigned char>(text[i]);
  if (first < 0x80) {
    *codePoint = first;
    *at = i + 1;
    return true;
  }
  std::size_t length;
  char32_t value;
  char32_t least;
  // Leads C0 and C1 could only start overlong two-byte forms, and F5 and above only values past
  // U+10FFFF. The overlong three- and four-byte forms are caught after decoding by least: E0 80 80
  // gives 0, below 0x800.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2, value = first & 0x1F, least = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, value = first & 0x0F, least = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, value = first & 0x07, least = 0x10000;
  } else {
    return false;
  }
  // A character cut off at the end of the text fails here.
  if (text.size() - i < length) return false;
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *codePoint = value;
  *at = i + length;
  return true;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t at = 0;
  char32_t codePoint;
  while (at < text.size()) {
    if (!DecodeUtf8(text, &at, &codePoint)) return false;
  }
  return true;
}

void AppendUtf8(char32_t codePoint, std::string* out) {
  if (codePoint < 0x80) {
    *out += static_cast<char>(codePoint);
    return;
  }
  char bytes[4];
  int count;
  if (codePoint < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    count = 2;
  } else if (codePoint < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    count = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    count = 4;
  }
  for (int k = 1; k < count; ++k) {
    bytes[k] = static_cast<char>(0x80 | ((codePoint >> (6 * (count - 1 - k))) & 0x3F));
  }
  out->append(bytes, static_cast<std::size_t>(count));
}

bool IsGbkLead(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

bool IsGbkTrail(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

std::string GbkToUtf8Text(std::string_view gbk) {
  std::string out;
  std::size_t at = 0;
  while (at < gbk.size()) {
    unsigned char byte = static_cast<unsigned char>(gbk[at]);
    char32_t codePoint;
    // A pair that fails any of these tests keeps its first byte as it is, and decoding goes on
    // from the second, so stray or unknown bytes pass through unchanged.
    if (at + 1 < gbk.size() && IsGbkLead(byte) &&
        IsGbkTrail(static_cast<unsigned char>(gbk[at + 1])) &&
        GbkPairToCodePoint(byte, static_cast<unsigned char>(gbk[at + 1]), &codePoint)) {
      AppendUtf8(codePoint, &out);
      at += 2;
      continue;
    }
    out += gbk[at++];
  }
  return out;
}
