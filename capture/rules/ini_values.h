#pragma once
// The reading rules of Scrivel.ini values (section "选项"):
//   JPGQuality=80 ; better      integer 80 (the number may end at a blank or ";")
//   JPGQuality=80x              not taken: the field keeps its value
//   MonitorWidth=33.5           decimal fraction, stored as a single
//   EditProgram=C:\Edit\p.exe;;  text with trailing blanks and ";" stripped
// A value that begins with "#" counts as missing (the reader's default text is "#").
#include <cstdint>

bool ParseIniInteger(const char* text, int32_t* value);
bool ParseIniDecimal(const char* text, float* value);
// Copies the text without trailing blanks and ";" into `out` (at most outBytes - 1
// characters); false when nothing is left or the text begins with "#".
bool ParseIniText(const char* text, char* out, uint32_t outBytes);
