#pragma once
// Text that becomes part of an FTP command line (user, password, account, path, firewall
// fields): CR or LF would end the command early and send the rest as a command of its own
// ("me%0D%0ADELE x" as a user name), and NUL ends it in the server's C strings.

#include <string_view>

inline constexpr std::string_view kCommandBreaks{"\r\n\0", 3};

inline bool FitsOneCommand(std::string_view text) {
  return text.find_first_of(kCommandBreaks) == std::string_view::npos;
}
