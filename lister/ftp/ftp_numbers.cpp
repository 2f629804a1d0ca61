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
    if (value > kSaturation) value = kSaturation;
  }
  return negative ? -value : value;
}

bool ParsePassiveReply(std::string_view line, std::string* address, std::uint16_t* port) {
  std::size_t open = line.find('(');
  if (open == std::string_view::npos) return false;
  std::size_t close = line.find(')', open);
  if (close == std::string_view::npos) return false;
  std::string_view inner = line.substr(open + 1, close - open - 1);
  std::int64_t numbers[6];
  for (int i = 0; i < 6; ++i) {
    std::size_t comma = inner.find(',');
    if ((i < 5) != (comma != std::string_view::npos)) return false;
    std::string_view field = inner.substr(0, comma);
    // A field must hold a digit: an empty one is not taken as 0.
    if (field.find_first_of("0123456789") == std::string_view::npos) return false;
    numbers[i] = ReadLenientNumber(field);
    if (numbers[i] < 0 || numbers[i] > 255) return false;
    if (i < 5) inner.remove_prefix(comma + 1);
  }
  std::uint16_t dataPort = static_cast<std::uint16_t>(numbers[4] * 256 + numbers[5]);
  if (dataPort == 0) return false;
  *address = JoinText({std::to_string(numbers[0]), ".", std::to_string(numbers[1]), ".",
                       std::to_string(numbers[2]), ".", std::to_string(numbers[3])});
  *port = dataPort;
  return true;
}
