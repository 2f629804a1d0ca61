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
// A line that ends in ":" where a header may stand is still an entry when it has the form of
// one (a permissions field, link count and size; or a date, time and size or "<DIR>"), since
// a server may send no "." entries before a file named "aaa:". A header's path is split at
// "/" and, only in a DOS-style listing, also at "\", which is an ordinary name byte on Unix.
// A header path longer than kMaxHeaderPath is refused: its entries are dropped and counted.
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

bool IsSeparator(char c, bool dos) {
  return c == '/' || (dos && c == '\\');
}

// A header's path after its ":" is dropped: one leading separator and a leading "./" (".\"
// in a DOS listing) skipped, and a lone "." taken as the listed folder itself.
std::string_view HeaderPath(std::string_view line, bool dos) {
  std::string_view path = line.substr(0, line.size() - 1);
  if (!path.empty() && IsSeparator(path[0], dos)) path.remove_prefix(1);
  if (path.size() >= 2 && path[0] == '.' && IsSeparator(path[1], dos)) {
    path.remove_prefix(2);
  } else if (path == ".") {
    path.remove_prefix(1);
  }
  return path;
}

// The first count fields of line, split at runs of spaces; false when it has fewer fields
// or nothing after them.
bool SplitFields(std::string_view line, int count, std::string_view* fields) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) return false;
    std::size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    fields[i] = line.substr(start, at - start);
  }
  while (at < line.size() && line[at] == ' ') ++at;
  return at < line.size();
}

bool AllOf(std::string_view text, std::string_view allowed) {
  if (text.empty()) return false;
  for (char c : text) {
    if (allowed.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// "drwxr-xr-x" (an ACL mark "+", "@" or "." may follow), link count, owner, group, size,
// two date fields, time or year, and a name.
bool IsUnixEntry(std::string_view line) {
  std::string_view fields[kUnixNameAfter];
  if (line.empty() || !IsUnixType(line[0]) || !SplitFields(line, kUnixNameAfter, fields)) {
    return false;
  }
  std::string_view mode = fields[0];
  if (mode.size() == 11 && AllOf(mode.substr(10), "+@.")) mode.remove_suffix(1);
  return mode.size() == 10 && AllOf(mode.substr(1), "-rwxsStTlL") &&
         AllOf(fields[1], "0123456789") && AllOf(fields[4], "0123456789");
}

// "01-15-04  10:30AM  <DIR>  name", or a size in place of "<DIR>".
bool IsDosEntry(std::string_view line) {
  std::string_view fields[kDosNameAfter];
  if (!SplitFields(line, kDosNameAfter, fields)) return false;
  return AllOf(fields[0], "0123456789-/.") && AllOf(fields[1], "0123456789:AaPpMm") &&
         (fields[2] == "<DIR>" || AllOf(fields[2], "0123456789"));
}

}  // namespace

bool DirTree::LooksLikeEntry(std::string_view line) const {
  if (listingColumns_ == kUnixColumns) return IsUnixEntry(line);
  if (listingColumns_ == kDosColumns) return IsDosEntry(line);
  return HasEntryForm(line);
}

bool DirTree::HasEntryForm(std::string_view line) {
  return IsUnixEntry(line) || IsDosEntry(line);
}

void DirTree::ParseLine(std::string_view line) {
  if (line.empty()) {
    headerExpected_ = true;
    return;
  }
  if (headerExpected_ && line.back() == ':' && !LooksLikeEntry(line)) {
    // Before the first entry the header's own form tells a DOS listing (a leading "\" or ".\").
    bool dos = listingColumns_ == kDosColumns ||
               (listingColumns_ == 0 && (line[0] == '\\' || line.starts_with(".\\")));
    std::string_view path = HeaderPath(line, dos);
    if (path.size() > kMaxHeaderPath) {
      // No folder-by-folder LIST could name it either; its entries are dropped.
      ++refusedHeaders_;
      current_ = nullptr;
      return;
    }
    // A header from outside the starting folder: its entries do not belong to this tree
    // and are dropped until the next header.
    current_ =
        path.size() < prefixLength_ ? nullptr : FindOrCreatePath(path.substr(prefixLength_), dos);
    return;
  }
  if (line[0] == 't' || line[0] == 'T') return;
  headerExpected_ = false;
  if (listingColumns_ == 0) {
    listingColumns_ = IsUnixType(line[0]) ? kUnixColumns : kDosColumns;
  }
  int nameAfter = listingColumns_ == kUnixColumns ? kUnixNameAfter : kDosNameAfter;

  std::string_view fields[kUnixNameAfter];
  if (!SplitFields(line, nameAfter, fields)) return;
  const char* lastField = fields[nameAfter - 1].data() + fields[nameAfter - 1].size();
  std::string_view name = line.substr(static_cast<std::size_t>(lastField - line.data()));
  while (!name.empty() && name[0] == ' ') name.remove_prefix(1);
  if (name == "." || name == "..") return;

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
  if (line[0] == 'l' && std::strstr(node->name, " -> ")) node->linkInName = true;
}
