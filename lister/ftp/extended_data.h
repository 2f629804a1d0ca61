#pragma once
// The extended data connection commands of RFC 2428, which carry IPv6 addresses:
//   -> EPSV                 <- 229 Entering Extended Passive Mode (|||6446|)
//   -> EPRT |2|::1|6447|    <- 200 EPRT command successful.
// EPSV names the port only: the data connection goes to the control connection's peer.

#include <cstdint>
#include <string>
#include <string_view>

// The port of an EPSV reply line: the first "(" followed by three equal delimiters (any
// printable character but a digit), the port in decimal, the delimiter again and ")". False,
// the port untouched, for anything else, a port of 0 or one above 65535.
bool ParseExtendedPassiveReply(std::string_view line, std::uint16_t* port);

// The EPRT argument for a numeric address (IPv4 dotted: protocol 1, else IPv6: 2) and port:
// "|2|::1|6447|".
std::string ExtendedPortArgument(const std::string& address, std::uint16_t port);
