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

}  // namespace

std::string FormatBytes(std::uint64_t count) {
  if (count < 1000) return std::to_string(count) + " bytes";
  double value = static_cast<double>(count);
  if (count < 1000000) return Fixed(value / kKilo, "KB");
  if (count < 1000000000) return Fixed(value / kMega, "MB");
  return Fixed(value / kGiga, "GB");
}

std::string FormatTotal(double total) {
  if (total < 1000) return std::to_string(static_cast<std::int64_t>(total)) + " bytes";
  if (total < 1e6) return Fixed(total / kKilo, "KB");
  if (total < 1e9) return Fixed(total / kMega, "MB");
  if (total < 1e12) return Fixed(total / kGiga, "GB");
  return Fixed(total / kTera, "TB");
}

std::string FolderSummary(const DirNode& folder) {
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
  return "\t(" + std::to_string(folders) + " folders, " + std::to_string(files) + " files, " +
         FormatBytes(bytes) + ", " + FormatTotal(folder.total) + " in total.)";
}

std::string FileSizeText(const DirNode& file) {
  return "\t" + FormatBytes(file.size);
}
