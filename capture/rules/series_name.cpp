/*
 * Holds the text rules of continuous saving. SplitSeriesPath breaks the setting into folder, base
 * and extension, SeriesNumber reads the number out of a file found in that folder, and
 * SeriesFileName builds the name for a given number. Extension checks and base matching ignore
 * ASCII case.
 */
#include "capture/rules/series_name.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

namespace {

// Numbers that fit a file name and never overflow when one is added.
constexpr int kMaxDigits = 15;

bool EqualNoCase(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

bool HasPictureExtension(const std::string& name) {
  static const char* const kKnown[] = {"bmp", "gif", "jpg", "png", "tif"};
  if (name.size() < 3) return false;
  const std::string tail = name.substr(name.size() - 3);
  for (const char* known : kKnown) {
    if (EqualNoCase(tail[0], known[0]) && EqualNoCase(tail[1], known[1]) &&
        EqualNoCase(tail[2], known[2])) {
      return true;
    }
  }
  return false;
}

bool SplitSeriesPath(const std::string& savePath, const std::string& programDir,
                     std::string* folder, std::string* base, std::string* extension) {
  std::string name;
  size_t slash = savePath.rfind('\\');
  if (slash == std::string::npos) {
    *folder = programDir;
    if (!folder->empty() && folder->back() == '\\') folder->pop_back();
    name = savePath;
  } else {
    *folder = savePath.substr(0, slash);
    name = savePath.substr(slash + 1);
  }
  if (name.empty()) return false;
  // For "shot", which has no known extension, this gives base "shot" and extension "bmp".
  if (!HasPictureExtension(name)) name += ".bmp";
  *base = name.substr(0, name.size() - 4);
  *extension = name.substr(name.size() - 3);
  return true;
}

int64_t SeriesNumber(const std::string& fileName, const std::string& base) {
  if (fileName.size() < base.size()) return -1;
  for (size_t i = 0; i < base.size(); ++i) {
    if (!EqualNoCase(fileName[i], base[i])) return -1;
  }
  size_t digits = 0;
  int64_t number = 0;
  size_t at = base.size();
  while (at < fileName.size() && std::isdigit(static_cast<unsigned char>(fileName[at]))) {
    // Fifteen digits stay below 10^15, so number * 10 cannot overflow int64.
    if (++digits > kMaxDigits) return -1;
    number = number * 10 + (fileName[at] - '0');
    ++at;
  }
  // Needs at least four digits followed by a dot: "screen0042.png" gives 42, while "screen42.png"
  // and "screen0042" give -1.
  if (digits < 4 || at >= fileName.size() || fileName[at] != '.') return -1;
  return number;
}

std::string SeriesFileName(const std::string& folder, const std::string& base, int64_t number,
                           const std::string& extension) {
  char digits[32];
  // %04 pads to four digits, so 7 becomes 0007, and longer numbers print in full.
  std::snprintf(digits, sizeof digits, "%04" PRId64, number);
  return folder + "\\" + base + digits + "." + extension;
}
