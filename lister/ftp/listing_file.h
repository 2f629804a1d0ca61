#pragma once
// The listing file between two folders of a folder-by-folder listing: read back line by
// line, then emptied for the next folder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "lister/tree/dir_tree.h"

// Calls take(line) for every line of the file from its start, each without its trailing
// "\r" and "\n" characters. Lines are delivered whole: a line cut in pieces would hand the
// parser a shortened name, and the walk would then list a folder that does not exist. A
// line longer than kMaxListingLine (far beyond any real listing line) is skipped whole,
// except a folder header (not of an entry's form): its first kMaxListingLine bytes and its
// closing ":" are delivered, so that the parser refuses the header and drops its entries
// instead of giving them to the folder before it. False on a read error.
inline constexpr std::size_t kMaxListingLine = 64 * 1024;
template <typename Take>
bool ForEachListingLine(std::FILE* file, Take take);

// Empties the file and puts its position at the start; false when the system refused.
bool EmptyListingFile(std::FILE* file);

// Bytes free for the file to grow into: on the file's own disk natively, on the disk of
// the temporary folder (where listing files are made) on Windows. UINT64_MAX when unknown.
std::uint64_t ListingFileRoom(std::FILE* file);

// FNV-1a (64 bits) of listing text, continued from `hash` (kListingHashStart at first): a
// folder's listing compared with its parent's without keeping either text.
inline constexpr std::uint64_t kListingHashStart = 14695981039346656037ull;
inline std::uint64_t HashListing(std::uint64_t hash, std::string_view bytes) {
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Watches the lines of one folder's own listing for a folder header (a line ending in ":"
// after a blank line), which such a listing never holds: the parser would put the entries
// after it into another folder ("/:" into the top, over and over).
class HeaderWatch {
 public:
  // True when line is such a header.
  bool Take(std::string_view line) {
    bool header = blank_ && !line.empty() && line.back() == ':';
    blank_ = line.empty();
    return header;
  }

 private:
  bool blank_ = false;
};

template <typename Take>
bool ForEachListingLine(std::FILE* file, Take take) {
  if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  char block[8192];
  std::string line;
  bool overlong = false;
  // The last byte of the line before its line break, seen while an over-long line is skipped.
  char last = 0;
  auto append = [&](const char* bytes, std::size_t count) {
    for (std::size_t i = count; i > 0; --i) {
      if (bytes[i - 1] != '\r' && bytes[i - 1] != '\n') {
        last = bytes[i - 1];
        break;
      }
    }
    if (overlong) return;
    line.append(bytes, count);
    if (line.size() > kMaxListingLine + 2) {
      overlong = true;
      line.resize(kMaxListingLine);
    }
  };
  auto deliver = [&] {
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
    if (!overlong) {
      take(std::string_view(line.data(), end));
    } else if (last == ':' && !DirTree::HasEntryForm(line)) {
      line += ':';
      take(std::string_view(line));
    }
    line.clear();
    overlong = false;
    last = 0;
  };
  for (;;) {
    std::size_t count = std::fread(block, 1, sizeof block, file);
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (block[i] != '\n') continue;
      append(block + start, i + 1 - start);
      deliver();
      start = i + 1;
    }
    append(block + start, count - start);
    if (count < sizeof block) break;
  }
  if (std::ferror(file)) return false;
  if (!line.empty() || overlong) deliver();
  return true;
}
