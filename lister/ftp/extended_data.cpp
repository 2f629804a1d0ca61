/*
 * Parses the port out of an EPSV reply and builds an EPRT argument, choosing protocol 2 when the
 * address holds a colon and 1 otherwise.
 */
#include "lister/ftp/extended_data.h"

bool ParseExtendedPassiveReply(std::string_view line, std::uint16_t* port) {
  std::size_t open = line.find('(');
  // Seven characters from "(" on are the least a valid reply holds, as in "(|||1|)".
  if (open == std::string_view::npos || line.size() - open < 7) return false;
  std::string_view rest = line.substr(open + 1);
  char delimiter = rest[0];
  if (delimiter < 33 || delimiter > 126 || (delimiter >= '0' && delimiter <= '9') ||
      rest[1] != delimiter || rest[2] != delimiter) {
    return false;
  }
  std::uint32_t value = 0;
  std::size_t at = 3;
  for (; at < rest.size() && rest[at] >= '0' && rest[at] <= '9'; ++at) {
    value = value * 10 + static_cast<std::uint32_t>(rest[at] - '0');
    // Checked after each digit, so the value stays at most 655359 and cannot overflow.
    if (value > 65535) return false;
  }
  if (at == 3 || value == 0 || at + 1 >= rest.size() || rest[at] != delimiter ||
      rest[at + 1] != ')') {
    return false;
  }
  *port = static_cast<std::uint16_t>(value);
  return true;
}

std::string ExtendedPortArgument(const std::string& address, std::uint16_t port) {
  bool ipv6 = address.find(':') != std::string::npos;
  return std::string(ipv6 ? "|2|" : "|1|") + address + "|" + std::to_string(port) + "|";
}
