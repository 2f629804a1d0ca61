#include "lister/report/size_text.h"

#include <cstdio>

#include "lister/tree/dir_node.h"

namespace {

constexpr double kKilo = 1024.0;
constexpr double kMega = 1024.0 * 1024.0;
constexpr double kGiga = 1024.0 * 1024.0 * 1024.0;
constexpr double kTera = 1024.0 * 1024.0 * 1024.0 * 1024.0;

std::string Fixed(double value, const char* unit) {
  // Large enough for any double printed with two decimals ("%.2f" of 1e308 has 312 chars).
  char text[400];
  std::snprintf(text, sizeof text, "%.2f %s", value, unit);
  return text;
}

// count / 2^shift with two decimals, rounded to nearest with ties to even as the C library's
// "%.2f" rounds the exact quotient, but in integers (a file line is written for every file).
// Counts whose hundredfold would not fit in 64 bits go through the library.
std::string FixedShift(std::uint64_t count, int shift, const char* unit) {
  constexpr std::uint64_t kLargest = UINT64_MAX / 100;
  if (count > kLargest)
    return Fixed(static_cast<double>(count) / static_cast<double>(1ull << shift), unit);
  std::uint64_t scaled = count * 100;
  std::uint64_t hundredths = scaled >> shift;
  std::uint64_t rest = scaled & ((1ull << shift) - 1);
  std::uint64_t half = 1ull << (shift - 1);
  if (rest > half || (rest == half && (hundredths & 1) != 0)) ++hundredths;
  std::uint64_t cents = hundredths % 100;
  std::string text = std::to_string(hundredths / 100);
  text += '.';
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  text += ' ';
  text += unit;
  return text;
}

}  // namespace

std::string FormatBytes(std::uint64_t count) {
  if (count < 1000) return std::to_string(count).append(" bytes");
  if (count < 1000000) return FixedShift(count, 10, "KB");
  if (count < 1000000000) return FixedShift(count, 20, "MB");
  return FixedShift(count, 30, "GB");
}

std::string FormatTotal(double total) {
  if (total < 1000) return std::to_string(static_cast<std::int64_t>(total)).append(" bytes");
  if (total < 1e6) return Fixed(total / kKilo, "KB");
  if (total < 1e9) return Fixed(total / kMega, "MB");
  if (total < 1e12) return Fixed(total / kGiga, "GB");
  return Fixed(total / kTera, "TB");
}

std::string FolderSummary(const DirNode& folder, double total) {
  std::uint64_t folders = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  for (const DirNode* child = folder.firstChild; child; child = child->nextSibling) {
    if (child->isFolder) {
      ++folders;
    } else {
      ++files;
      bytes += child->size;
    }
  }
  std::string text = "\t(";
  text += std::to_string(folders);
  text += " folders, ";
  text += std::to_string(files);
  text += " files, ";
  text += FormatBytes(bytes);
  text += ", ";
  text += FormatTotal(total);
  text += " in total.)";
  return text;
}

std::string FileSizeText(const DirNode& file) {
  std::string text = "\t";
  text += FormatBytes(file.size);
  return text;
}
