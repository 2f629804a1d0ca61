#pragma once
// What the listing fuzz targets share: a sink for reports nobody reads, a report written into
// memory, and the check that a report lets no name's byte through unescaped.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lister/report/report_file.h"

inline std::FILE* Sink() {
  static std::FILE* sink = std::fopen("/dev/null", "wb");
  return sink;
}

// The report written into memory.
template <typename Write>
std::string ReportText(Write write) {
  char* bytes = nullptr;
  std::size_t length = 0;
  std::FILE* memory = open_memstream(&bytes, &length);
  if (!memory) return {};
  ReportFile out(memory);
  write(out);
  std::fclose(memory);
  std::string text(bytes, length);
  std::free(bytes);
  return text;
}

// Aborts on a control byte other than the CR LF of a line end, or on a byte of alsoRefused.
inline void CheckLinesHoldNoControlByte(const std::string& text, std::string_view alsoRefused) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    bool lineEnd = (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                   (byte == '\n' && i > 0 && text[i - 1] == '\r');
    if (((byte < 0x20 || byte == 0x7F) && !lineEnd) ||
        alsoRefused.find(text[i]) != std::string_view::npos) {
      std::abort();
    }
  }
}
