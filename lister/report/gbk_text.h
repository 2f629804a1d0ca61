#pragma once
// GBK (code page 936) text turned into UTF-8 for scripts and terminals. Bytes below 0x80 stay
// as they are; a valid two-byte GBK character becomes its UTF-8 form; a byte pair of GBK's
// shape that maps to no character, and any other byte that does not start a character, are
// kept visible as the four characters \xHH each (upper-case hex), so nothing is dropped.
// Sample: the bytes "a\xD6\xD0\xFF" give "a中" followed by the four characters \xFF.

#include <string>
#include <string_view>

struct GbkOptions {
  // The tree report's blank connector A3 A0, which no code page maps, as U+3000 (the
  // ideographic space, as wide as a box-drawing character).
  bool blankConnectorAsSpace = false;
};

std::string GbkToUtf8(std::string_view bytes, const GbkOptions& options = {});
