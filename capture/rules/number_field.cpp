/*
 * Checks text typed into integer and decimal fields, reading only a fixed-length prefix of each.
 * Integers go through strtoll after a first-digit check, decimals through a strict character scan
 * before strtod, and QualityWhileTyping applies the integer rule to the JPEG quality range.
 */
#include "capture/rules/number_field.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kQualityMin = 1;
constexpr int32_t kQualityMax = 100;

// Leading blanks, as the C readers skip them, then an optional sign.
const char* SkipBlanksAndSign(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') ++p;
  return p;
}

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Digits with at most one decimal point and at least one digit, an optional exponent;
// nothing else (no hexadecimal, "inf" or "nan", which strtod would also take).
bool IsDecimalFraction(const char* text) {
  const char* p = SkipBlanksAndSign(text);
  bool digits = false;
  while (IsDigit(*p)) ++p, digits = true;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, digits = true;
  }
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    while (IsDigit(*p)) ++p;
  }
  return *p == '\0';
}

}  // namespace

IntegerField ReadIntegerField(const char* text, int32_t min, int32_t max) {
  IntegerField field{0, false};
  if (!text) return field;
  std::string kept = std::string(text).substr(0, kIntegerFieldChars);
  const char* start = kept.c_str();
  const char* digits = SkipBlanksAndSign(start);
  // A digit must follow the blanks and sign, so "", "-" and "abc" stay invalid with value 0.
  if (!IsDigit(*digits)) return field;
  char* end = nullptr;
  errno = 0;
  long long parsed = std::strtoll(start, &end, 10);
  // The range is judged before clamping, so a clamped value never counts as valid.
  bool inRange = errno != ERANGE && parsed >= INT32_MIN && parsed <= INT32_MAX;
  if (parsed > INT32_MAX) parsed = INT32_MAX;
  if (parsed < INT32_MIN) parsed = INT32_MIN;
  field.value = static_cast<int32_t>(parsed);
  // Trailing text makes the field invalid but keeps the value: "4 2" reads as 4, invalid.
  field.valid = *end == '\0' && inRange && field.value >= min && field.value <= max;
  return field;
}

bool ReadDecimalField(const char* text, double* value) {
  *value = kInvalidDecimal;
  if (!text) return false;
  std::string kept = std::string(text).substr(0, kDecimalFieldChars);
  if (!IsDecimalFraction(kept.c_str())) return false;
  double parsed = std::strtod(kept.c_str(), nullptr);
  // Rejects overflow: "1e999" passes the character scan, but strtod gives infinity.
  if (!std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

int32_t QualityWhileTyping(const char* text) {
  IntegerField field = ReadIntegerField(text, kQualityMin, kQualityMax);
  return field.valid ? field.value : kDefaultJpegQuality;
}
