/*
 * Reads numbers out of server reply text without failing on junk. ReadLenientNumber takes an
 * optional sign and leading digits, stopping at the first other character. ParsePassiveReply scans
 * a reply for the first run of exactly six comma-separated numbers not preceded by a comma, and
 * turns it into a dotted IPv4 address and a port.
 */
#include "lister/ftp/ftp_numbers.h"

#include <cstddef>

#include "lister/ftp/text_join.h"

std::int64_t ReadLenientNumber(std::string_view text) {
  constexpr std::int64_t kSaturation = 0xffffffffLL;
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::int64_t value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
    // Clamping stops overflow: "99999999999" gives 4294967295, and text with no digits gives 0.
    if (value > kSaturation) value = kSaturation;
  }
  return negative ? -value : value;
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

void SkipBlanks(std::string_view text, std::size_t* at) {
  while (*at < text.size() && (text[*at] == ' ' || text[*at] == '\t')) ++*at;
}

// The comma-separated numbers that start at `at` (a digit), blanks allowed around each:
// their count, the first six values kept, and `at` moved past the run.
int ReadNumberRun(std::string_view text, std::size_t* at, std::int64_t numbers[6]) {
  int count = 0;
  for (;;) {
    std::int64_t value = 0;
    while (*at < text.size() && IsDigit(text[*at])) {
      value = value * 10 + (text[(*at)++] - '0');
      // Clamping avoids overflow, and a clamped value still fails the caller's 255 limit.
      if (value > 0xffff) value = 0xffff;
    }
    if (count < 6) numbers[count] = value;
    ++count;
    std::size_t next = *at;
    SkipBlanks(text, &next);
    if (next >= text.size() || text[next] != ',') return count;
    ++next;
    SkipBlanks(text, &next);
    // A comma not followed by a digit ends the run without adding a number.
    if (next >= text.size() || !IsDigit(text[next])) return count;
    *at = next;
  }
}

}  // namespace

bool ParsePassiveReply(std::string_view line, std::string* address, std::uint16_t* port) {
  std::size_t at = 0;
  while (at < line.size()) {
    if (!IsDigit(line[at])) {
      ++at;
      continue;
    }
    // A run that follows "digits," was cut by an empty or bad field: it is no address.
    std::size_t before = at;
    while (before > 0 && (line[before - 1] == ' ' || line[before - 1] == '\t')) --before;
    bool cut = before > 0 && line[before - 1] == ',';
    std::int64_t numbers[6];
    // Runs of other lengths, such as the "227" reply code, are skipped; `at` is already past them.
    if (ReadNumberRun(line, &at, numbers) != 6 || cut) continue;
    bool bytes = true;
    for (std::int64_t number : numbers) bytes = bytes && number <= 255;
    // For "(127,0,0,1,195,80)" this is 195*256+80 = 50000.
    std::uint16_t dataPort = static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5]);
    // The first accepted run decides: a value over 255 or port 0 fails at once, without searching
    // further.
    if (!bytes || dataPort == 0) return false;
    *address = JoinText({std::to_string(numbers[0]), ".", std::to_string(numbers[1]), ".",
                         std::to_string(numbers[2]), ".", std::to_string(numbers[3])});
    *port = dataPort;
    return true;
  }
  return false;
}
