#pragma once
// Numbers in server replies, read the forgiving way FTP clients always have: leading
// blanks skipped, an optional sign, then decimal digits up to the first other character.
// " 227 Entering" reads as 227, "x" as 0, "-5" as -5. Values beyond 32 bits saturate.

#include <cstdint>
#include <string>
#include <string_view>

std::int64_t ReadLenientNumber(std::string_view text);

// The data address of a PASV reply line such as "227 Entering Passive Mode
// (10,0,0,5,19,137)": the text between the first "(" and the first ")" after it holds six
// numbers separated by ","; the last two are the port's high and low byte. False when a
// parenthesis or a number is missing or a number lies outside 0..255, so that no data
// connection goes to an address the reply did not name.
bool ParsePassiveReply(std::string_view line, std::string* address, std::uint16_t* port);
