#pragma once
// Characters of the two encodings a name may come in: GBK (the reader's, code page 936) and
// UTF-8 (a server that announced UTF8). Names are kept as the bytes they arrived in; these
// turn them into what a reader sees and turn a user's GBK text into a UTF-8 server's form.
//   Utf8ToGbk("\xE6\x8A\xA5.txt", ...) == "\xB1\xA8.txt"      (报.txt)
//   GbkToUtf8Text("\xD6\xD0") == "\xE4\xB8\xAD"                (中)

#include <cstddef>
#include <string>
#include <string_view>

// One character of text from byte *at on: its code point, *at moved past it. False, *at
// unchanged, when the bytes there are not a well-formed UTF-8 character (overlong forms,
// surrogates and values above U+10FFFF are not).
bool DecodeUtf8(std::string_view text, std::size_t* at, char32_t* codePoint);
bool IsValidUtf8(std::string_view text);
void AppendUtf8(char32_t codePoint, std::string* out);

// Lead bytes 81 to FE, trail bytes 40 to FE except 7F: the shape of a two-byte GBK character.
bool IsGbkLead(unsigned char byte);
bool IsGbkTrail(unsigned char byte);

// Twin sources text_coding_posix.cpp (iconv) and text_coding_win.cpp (code page 936):
// the code point of one two-byte GBK character, false when the pair is none; and the GBK
// bytes of one code point above 0x7F appended to out, false when GBK has no character for it.
bool GbkPairToCodePoint(unsigned char lead, unsigned char trail, char32_t* codePoint);
bool AppendGbkOfCodePoint(char32_t codePoint, std::string* out);

// A user's GBK text for a UTF-8 server: each GBK character as UTF-8, other bytes as they are.
std::string GbkToUtf8Text(std::string_view gbk);
