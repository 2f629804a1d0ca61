/*
 * Converts GBK bytes to UTF-8 in one forward scan using the helpers GbkPairToCodePoint and
 * AppendUtf8.
 */
#include "lister/report/gbk_text.h"

#include "lister/tree/text_coding.h"

namespace {

void AppendEscape(unsigned char byte, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  *out += "\\x";
  *out += kHex[byte >> 4];
  *out += kHex[byte & 0x0F];
}

}  // namespace

std::string GbkToUtf8(std::string_view bytes, const GbkOptions& options) {
  std::string out;
  // Reserves one and a half times the input, since a two-byte GBK character mostly becomes three
  // UTF-8 bytes; escapes can exceed it and the string then grows.
  out.reserve(bytes.size() + bytes.size() / 2);
  std::size_t at = 0;
  while (at < bytes.size()) {
    unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    // A lead byte in the last position has no trail and is escaped alone.
    if (at + 1 < bytes.size() && IsGbkLead(byte)) {
      unsigned char trail = static_cast<unsigned char>(bytes[at + 1]);
      // Tested before the trail check and the mapping, so this pair becomes U+3000 whatever they
      // would say.
      if (options.blankConnectorAsSpace && byte == 0xA3 && trail == 0xA0) {
        out += "\xE3\x80\x80";
        at += 2;
        continue;
      }
      if (IsGbkTrail(trail)) {
        // A pair of the right shape that maps to nothing is escaped whole, so that the bytes
        // after it keep their character boundaries.
        char32_t codePoint;
        if (GbkPairToCodePoint(byte, trail, &codePoint)) {
          AppendUtf8(codePoint, &out);
        } else {
          AppendEscape(byte, &out);
          AppendEscape(trail, &out);
        }
        at += 2;
        continue;
      }
    }
    // The scan resumes at the next byte, which may itself start a valid pair.
    AppendEscape(byte, &out);
    ++at;
  }
  return out;
}
