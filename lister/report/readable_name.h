#pragma once
// A name as its reader sees it. Names are the server's bytes: GBK for most servers, UTF-8 for
// one that announced UTF8. A UTF-8 name is shown in GBK; a character GBK cannot hold takes a
// stand-in that each report chooses. A name that is not valid UTF-8 keeps its bytes, as
// every name of a GBK tree does. For a report written in UTF-8 (utf8Output) a UTF-8 name
// stays exactly as it is and any other is read as GBK (GbkToUtf8). The result passes through the
// report's own escape (for control bytes, "%", markup), the stand-ins after it, as they are already
// safe.
//   AppendReadable(out, "\xE6\x8A\xA5\xF0\x9F\x98\x80", true, Unmappable::kUtf8Percent,
//                  AppendUrlName)   appends "\xB1\xA8%F0%9F%98%80"   (报, then the emoji)

#include <string>
#include <string_view>

enum class Unmappable {
  kQuestionMark,        // "?" (text reports, the view)
  kUtf8Percent,         // the percent-escapes of its UTF-8 bytes (addresses)
  kCharacterReference,  // "&#128512;" (HTML)
};

using NameEscape = void (*)(std::string& out, std::string_view text);

void AppendReadable(std::string& out, std::string_view name, bool utf8, Unmappable stand,
                    NameEscape escape, bool utf8Output = false);
