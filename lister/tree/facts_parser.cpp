// The machine listing parser: one line of an MLSD listing (RFC 3659) into a node of the
// tree. A line is facts, each "name=value;", one space, and the name, taken whole (leading
// blanks, inner " -> " and trailing blanks are the name's):
//   type=file;size=120;modify=20040101120000;perm=r; README
//   type=dir;sizd=4096;modify=20260301093000; My Folder
//   type=OS.unix=slink:/pub/v2.1;size=11; latest
// The type fact decides: "file" a file, "dir" a folder, "cdir" and "pdir" (the folder itself
// and its parent) are skipped, a link ("OS.unix=slink" or "OS.unix=symlink", with or without
// its target) becomes a file named "latest -> /pub/v2.1" as a Unix LIST shows it, any other
// type a file. Fact names and type values are compared without case. A line without a type
// or without the space after its facts is ignored.
//
// The modify fact (UTC, "YYYYMMDDHHMMSS") gives the date a Unix LIST would show: "Mar 01
// 09:30" within 180 days of now, "Jan 01  2004" otherwise, so that a tree from either
// listing reads the same.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "lister/tree/dir_tree.h"

namespace {

constexpr std::int64_t kSixMonths = 180 * 24 * 60 * 60;

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

bool StartsWithText(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

bool ReadDigits(std::string_view text, std::size_t from, std::size_t count, int* value) {
  if (text.size() < from + count) return false;
  *value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t DaysFromEpoch(int year, int month, int day) {
  std::int64_t y = year - (month <= 2 ? 1 : 0);
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yearOfEra = y - era * 400;
  std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// "YYYYMMDDHHMMSS" (a fraction may follow) as a Unix LIST's date; empty when malformed.
std::string ListingDate(std::string_view modify) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int year, month, day, hour, minute, second;
  if (!ReadDigits(modify, 0, 4, &year) || !ReadDigits(modify, 4, 2, &month) ||
      !ReadDigits(modify, 6, 2, &day) || !ReadDigits(modify, 8, 2, &hour) ||
      !ReadDigits(modify, 10, 2, &minute) || !ReadDigits(modify, 12, 2, &second) || month < 1 ||
      month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) {
    return std::string();
  }
  std::int64_t when = DaysFromEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  char text[32];
  if (now - when > kSixMonths) {
    std::snprintf(text, sizeof text, "%s %02d  %d", kMonths[month - 1], day, year);
  } else {
    std::snprintf(text, sizeof text, "%s %02d %02d:%02d", kMonths[month - 1], day, hour, minute);
  }
  return text;
}

std::uint64_t ReadDecimal(std::string_view text) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

void DirTree::ParseFactsLine(std::string_view line) {
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos || space == 0 || line[space - 1] != ';') return;
  std::string_view name = line.substr(space + 1);
  if (name.empty() || name == "." || name == "..") return;
  std::string_view type;
  std::string_view size;
  std::string_view modify;
  std::string_view facts = line.substr(0, space);
  while (!facts.empty()) {
    std::size_t end = facts.find(';');
    if (end == std::string_view::npos) end = facts.size() - 1;
    std::string_view fact = facts.substr(0, end);
    facts.remove_prefix(end + 1);
    std::size_t equals = fact.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view factName = fact.substr(0, equals);
    std::string_view value = fact.substr(equals + 1);
    if (SameText(factName, "type")) {
      type = value;
    } else if (SameText(factName, "size") || (SameText(factName, "sizd") && size.empty())) {
      size = value;
    } else if (SameText(factName, "modify")) {
      modify = value;
    }
  }
  if (type.empty() || SameText(type, "cdir") || SameText(type, "pdir")) return;
  bool isFolder = SameText(type, "dir");
  std::string linked;
  bool link = StartsWithText(type, "OS.unix=slink") || StartsWithText(type, "OS.unix=symlink");
  if (link) {
    std::size_t colon = type.find(':');
    if (colon != std::string_view::npos && colon + 1 < type.size()) {
      linked.assign(name);
      linked += " -> ";
      linked += type.substr(colon + 1);
      name = linked;
    }
  }
  DirNode* node = AddChild(current_, name, isFolder, ReadDecimal(size));
  if (!node) return;
  SetDetails(node, ListingDate(modify), {});
  if (!linked.empty()) node->linkInName = true;
}
