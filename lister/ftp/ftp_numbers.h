#pragma once
// Numbers in server replies, read the forgiving way FTP clients always have: leading
// blanks skipped, an optional sign, then decimal digits up to the first other character.
// " 227 Entering" reads as 227, "x" as 0, "-5" as -5. Values beyond 32 bits saturate.

#include <cstdint>
#include <string>
#include <string_view>

std::int64_t ReadLenientNumber(std::string_view text);

// The data address of a PASV reply line such as "227 Entering Passive Mode
// (10,0,0,5,19,137)", found wherever it stands (RFC 1123 lets the parentheses go): the first
// run of exactly six numbers separated by "," (blanks allowed around them); the last two
// are the port's high and low byte. False when there is no such run, or the first one holds
// a number above 255 or names port 0, so that no data connection goes to an address the
// reply did not name.
bool ParsePassiveReply(std::string_view line, std::string* address, std::uint16_t* port);
