#pragma once
// Runs a report writer into a temporary file and returns the bytes it wrote.

#include <functional>
#include <string>

#include "lister/base/temp_file.h"
#include "lister/report/report_file.h"

inline std::string ReportBytes(const std::function<void(ReportFile&)>& write) {
  TempFile temp;
  if (!temp.Create()) return "<no temporary file>";
  ReportFile out(temp.File());
  write(out);
  std::fflush(temp.File());
  std::rewind(temp.File());
  std::string bytes;
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, temp.File())) > 0) bytes.append(block, got);
  return bytes;
}
