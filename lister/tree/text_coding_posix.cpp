#include <iconv.h>

#include "lister/tree/text_coding.h"

namespace {

// Converts whole input through converter into out; false (the converter reset) when any of
// it does not convert.
bool Convert(iconv_t converter, const char* input, std::size_t size, char* out, std::size_t room,
             std::size_t* written) {
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  char* from = const_cast<char*>(input);
  std::size_t fromLeft = size;
  char* to = out;
  std::size_t toLeft = room;
  if (iconv(converter, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
      fromLeft != 0) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    return false;
  }
  *written = static_cast<std::size_t>(to - out);
  return true;
}

}  // namespace

bool GbkPairToCodePoint(unsigned char lead, unsigned char trail, char32_t* codePoint) {
  // One converter each way for the process; GBK carries no shift state between characters.
  static iconv_t converter = iconv_open("UTF-8", "GBK");
  const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char utf8[8];
  std::size_t length = 0;
  if (!Convert(converter, in, sizeof in, utf8, sizeof utf8, &length)) return false;
  std::size_t at = 0;
  return DecodeUtf8(std::string_view(utf8, length), &at, codePoint) && at == length;
}

bool AppendGbkOfCodePoint(char32_t codePoint, std::string* out) {
  static iconv_t converter = iconv_open("GBK", "UTF-8");
  if (codePoint < 0x80) return false;
  std::string utf8;
  AppendUtf8(codePoint, &utf8);
  char gbk[8];
  std::size_t length = 0;
  // Only two-byte characters: GBK's own, never a single byte that iconv may add beyond it.
  if (!Convert(converter, utf8.data(), utf8.size(), gbk, sizeof gbk, &length) || length != 2) {
    return false;
  }
  out->append(gbk, length);
  return true;
}
