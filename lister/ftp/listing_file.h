#pragma once
// The listing file between two folders of a folder-by-folder listing: read back line by
// line, then emptied for the next folder.

#include <cstdio>
#include <string_view>

// Calls take(line) for every line of the file from its start, each without its trailing
// "\r" and "\n" characters. A line longer than kMaxListingLine comes in pieces of that
// many characters, as a 1024-byte line buffer has always delivered them. False on a read
// error.
inline constexpr std::size_t kMaxListingLine = 1023;
template <typename Take>
bool ForEachListingLine(std::FILE* file, Take take);

// Empties the file and puts its position at the start; false when the system refused.
bool EmptyListingFile(std::FILE* file);

template <typename Take>
bool ForEachListingLine(std::FILE* file, Take take) {
  if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  char block[8192];
  char line[kMaxListingLine];
  std::size_t length = 0;
  auto deliver = [&] {
    std::size_t end = length;
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
    take(std::string_view(line, end));
    length = 0;
  };
  for (;;) {
    std::size_t count = std::fread(block, 1, sizeof block, file);
    for (std::size_t i = 0; i < count; ++i) {
      line[length++] = block[i];
      if (block[i] == '\n' || length == kMaxListingLine) deliver();
    }
    if (count < sizeof block) break;
  }
  if (std::ferror(file)) return false;
  if (length > 0) deliver();
  return true;
}
