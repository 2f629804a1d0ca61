// The listing parser: turns the lines of an FTP directory listing, one at a time, into nodes
// of the tree. Lines come without their line break. It accepts:
//
//   Unix-style entries (9 columns; field 1 "d..." is a folder, field 5 the size, the name is
//   everything after field 8, inner and trailing spaces kept):
//     drwxr-xr-x   2 ftp      ftp          4096 Jan 01  2004 My Folder
//     -rw-r--r--   1 ftp      ftp           120 Jan 01  2004 README
//     lrwxrwxrwx   1 ftp      ftp            11 Jan 01  2004 latest -> pub/v2.1
//   (a link is a file named "latest -> pub/v2.1")
//   DOS-style entries (4 columns; "<DIR>" in field 3 marks a folder, else field 3 is the size):
//     01-15-04  10:30AM       <DIR>          sub
//     01-15-04  10:31AM              1234 a b.txt
//   total lines, ignored:      total 64
//   blank lines, after which a header may follow
//   headers of a recursive listing, naming the folder whose entries follow:
//     /pub/docs:       ./docs:       .\docs:
//
// Which of the two entry styles a tree uses is decided by its first entry line (one that
// starts with a Unix type letter, such as "d", "-" or "l", is Unix style, anything else DOS
// style) and holds for the whole tree. Only the space character separates fields; a run of spaces
// is one separator. Sizes are decimal, read up to the first non-digit, kept in 64 bits. Lines that
// are too short, have no name, or name "." or ".." are ignored.

#include <cstdint>
#include <cstring>

#include "lister/tree/dir_tree.h"

namespace {

// Columns of the two entry styles, and the field after which the name starts in each.
constexpr int kUnixColumns = 9;
constexpr int kDosColumns = 4;
constexpr int kUnixNameAfter = 8;
constexpr int kDosNameAfter = 3;

// The type letters that begin a Unix-style line: file, folder, link, block and character
// device, pipe, socket. A listing whose first entry is a link is Unix style too; DOS-style
// lines begin with a digit of their date.
bool IsUnixType(char c) {
  return c == '-' || c == 'd' || c == 'l' || c == 'b' || c == 'c' || c == 'p' || c == 's';
}

// A decimal size: leading blanks skipped, an optional sign, then digits up to the first
// other character; no digits give 0. The value is taken modulo 2^64.
std::uint64_t ReadSize(std::string_view field) {
  std::size_t at = 0;
  while (at < field.size() && (field[at] == ' ' || field[at] == '\t')) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
    negative = field[at] == '-';
    ++at;
  }
  std::uint64_t value = 0;
  for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
    value = value * 10 + static_cast<std::uint64_t>(field[at] - '0');
  }
  return negative ? 0 - value : value;
}

// A header's path after its ":" is dropped: one leading "/" or "\" and a leading ".\" or
// "./" skipped, and a lone "." taken as the listed folder itself.
std::string_view HeaderPath(std::string_view line) {
  std::string_view path = line.substr(0, line.size() - 1);
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) path.remove_prefix(1);
  if (path.size() >= 2 && path[0] == '.' && (path[1] == '\\' || path[1] == '/')) {
    path.remove_prefix(2);
  } else if (path == ".") {
    path.remove_prefix(1);
  }
  return path;
}

}  // namespace

void DirTree::ParseLine(std::string_view line) {
  if (line.empty()) {
    headerExpected_ = true;
    return;
  }
  if (headerExpected_ && line.back() == ':') {
    std::string_view path = HeaderPath(line);
    // A header from outside the starting folder: its entries do not belong to this tree
    // and are dropped until the next header.
    current_ = path.size() < prefixLength_ ? nullptr : FindOrCreatePath(path.substr(prefixLength_));
    return;
  }
  if (line[0] == 't' || line[0] == 'T') return;
  headerExpected_ = false;
  if (listingColumns_ == 0) {
    listingColumns_ = IsUnixType(line[0]) ? kUnixColumns : kDosColumns;
  }
  int nameAfter = listingColumns_ == kUnixColumns ? kUnixNameAfter : kDosNameAfter;

  std::string_view fields[kUnixNameAfter];
  std::size_t at = 0;
  for (int i = 0; i < nameAfter; ++i) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) return;
    std::size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    fields[i] = line.substr(start, at - start);
  }
  while (at < line.size() && line[at] == ' ') ++at;
  std::string_view name = line.substr(at);
  if (name.empty() || name == "." || name == "..") return;

  bool isFolder;
  std::uint64_t size;
  if (listingColumns_ == kUnixColumns) {
    isFolder = line[0] == 'd';
    size = ReadSize(fields[4]);
  } else {
    isFolder = fields[2][0] == '<';
    size = isFolder ? 0 : ReadSize(fields[2]);
  }
  DirNode* node = AddChild(current_, name, isFolder, size);
  if (!node) return;
  // The date runs from the first to the last date field, with the line's own spacing.
  int firstDate = listingColumns_ == kUnixColumns ? 5 : 0;
  int lastDate = listingColumns_ == kUnixColumns ? 7 : 1;
  const char* dateStart = fields[firstDate].data();
  const char* dateEnd = fields[lastDate].data() + fields[lastDate].size();
  SetDetails(node, std::string_view(dateStart, static_cast<std::size_t>(dateEnd - dateStart)), {});
  if (line[0] == 'l') {
    const char* arrow = std::strstr(node->name, " -> ");
    if (arrow) node->linkTarget = arrow + 4;
  }
}
