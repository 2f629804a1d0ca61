#pragma once
// The two rules by which the tab pages read the numbers typed into their fields:
//   integer field   "42" with 1..100        valid, 42
//                   "abc", "", "4 2", "0"   invalid (the page reports it or not)
//   decimal field   "32.5", "-1", ".5"      valid
//                   "abc", "1,5", "inf"     invalid: the value is kInvalidDecimal
// Only the first kIntegerFieldChars characters of an integer field count, so that a long
// paste cannot make the number valid by its tail.
#include <cstddef>
#include <cstdint>

constexpr std::size_t kIntegerFieldChars = 31;
// The longest text a decimal field is read with: a path-sized buffer less its zero.
constexpr std::size_t kDecimalFieldChars = 259;
// The value a decimal field reads as when its text is not a number.
constexpr double kInvalidDecimal = -666666.666;
// The JPEG quality a field falls back to while the typed text is not a quality.
constexpr int32_t kDefaultJpegQuality = 75;

struct IntegerField {
  int32_t value;  // what was parsed, also when it is out of range; 0 when nothing was
  bool valid;
};

// Reads the first kIntegerFieldChars characters of `text` as a decimal integer in min..max.
IntegerField ReadIntegerField(const char* text, int32_t min, int32_t max);
// Reads `text` (its first kDecimalFieldChars characters) as a decimal fraction; false and
// kInvalidDecimal in *value when it is not one.
bool ReadDecimalField(const char* text, double* value);
// The quality that the JPEG field stands for while the user types: its number when it is
// one of 1..100, else the default quality.
int32_t QualityWhileTyping(const char* text);
