#include "capture/rules/ini_values.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A number is taken only when it ends the text or is followed by a blank or a comment.
bool EndsCleanly(const char* text, const char* end) {
  return end != text && (*end == '\0' || *end == ' ' || *end == ';');
}

}  // namespace

bool ParseIniInteger(const char* text, int32_t* value) {
  if (!text || !value || text[0] == '#') return false;
  char* end = nullptr;
  errno = 0;
  long parsed = std::strtol(text, &end, 10);
  if (!EndsCleanly(text, end)) return false;
  // long is 32 bits on Windows; saturate like strtol does there.
  if (errno == ERANGE || parsed > INT32_MAX) parsed = parsed < 0 ? INT32_MIN : INT32_MAX;
  if (parsed < INT32_MIN) parsed = INT32_MIN;
  *value = static_cast<int32_t>(parsed);
  return true;
}

bool ParseIniDecimal(const char* text, float* value) {
  if (!text || !value || text[0] == '#') return false;
  char* end = nullptr;
  double parsed = std::strtod(text, &end);
  if (!EndsCleanly(text, end)) return false;
  *value = static_cast<float>(parsed);
  return true;
}

bool ParseIniText(const char* text, char* out, uint32_t outBytes) {
  if (!text || !out || outBytes == 0 || text[0] == '#') return false;
  size_t length = std::strlen(text);
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == ';')) --length;
  if (length == 0) return false;
  if (length > outBytes - 1) length = outBytes - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
  return true;
}
