#include "lister/report/readable_name.h"

#include <cstdio>

#include "lister/report/gbk_text.h"
#include "lister/tree/text_coding.h"

namespace {

void AppendStandIn(std::string& out, std::string_view character, char32_t codePoint,
                   Unmappable stand) {
  char text[16];
  switch (stand) {
    case Unmappable::kQuestionMark:
      out += '?';
      return;
    case Unmappable::kUtf8Percent:
      for (char c : character) {
        // Each byte of the character's UTF-8 sequence becomes three characters, so the byte 0xF0
        // gives "%F0".
        std::snprintf(text, sizeof text, "%%%02X", static_cast<unsigned char>(c));
        out += text;
      }
      return;
    case Unmappable::kCharacterReference:
      std::snprintf(text, sizeof text, "&#%u;", static_cast<unsigned>(codePoint));
      out += text;
      return;
  }
}

}  // namespace

void AppendReadable(std::string& out, std::string_view name, bool utf8, Unmappable stand,
                    NameEscape escape, bool utf8Output) {
  bool valid = utf8 && IsValidUtf8(name);
  if (utf8Output) {
    escape(out, valid ? std::string(name) : GbkToUtf8(name, {true}));
    return;
  }
  if (!valid) {
    escape(out, name);
    return;
  }
  // Converted characters gather in a run that goes through the escape at once.
  std::string run;
  std::size_t at = 0;
  while (at < name.size()) {
    std::size_t start = at;
    char32_t codePoint = 0;
    DecodeUtf8(name, &at, &codePoint);
    if (codePoint < 0x80) {
      run += static_cast<char>(codePoint);
    } else if (!AppendGbkOfCodePoint(codePoint, &run)) {
      escape(out, run);
      run.clear();
      AppendStandIn(out, name.substr(start, at - start), codePoint, stand);
    }
  }
  escape(out, run);
}
