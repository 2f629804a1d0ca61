#pragma once
// Helpers of the tree tests: test data paths, and a tree printed by the tree report.

#include <cstdlib>
#include <string>

#include "../report/report_test_util.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"

// A file below tests/tree/data. Under Wine the Linux source path is reached through Z:.
inline std::string DataPath(const std::string& name) {
  const char* top = std::getenv("SCV_SOURCE_DIR");
  std::string path = std::string(top ? top : ".") + "/tests/tree/data/" + name;
#ifdef _WIN32
  if (path[0] == '/') path.insert(0, "Z:");
#endif
  return path;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
    std::fclose(file);
  }
  return bytes;
}

// The tree report in ASCII with files and sizes, its CR LF line ends turned into LF so that
// it compares with the expected files; a bare LF or CR in the report stays visible.
inline std::string TreeText(const DirTree& tree, bool extended = true) {
  TreeReportOptions options{true, false, extended};
  std::string report =
      ReportBytes([&](ReportFile& out) { WriteTree(tree, options, out, nullptr); });
  std::string text;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\r' && i + 1 < report.size() && report[i + 1] == '\n') continue;
    if (report[i] == '\n' && (i == 0 || report[i - 1] != '\r')) {
      text += "<bare LF>";
      continue;
    }
    text += report[i];
  }
  return text;
}
