#pragma once
// How names reach the report text safely. Names are bytes (GBK on Windows); every byte that
// is changed here is one that no GBK character uses as its second byte, so a Chinese name
// passes whole.

#include <string>
#include <string_view>

// Appends text with each control byte (0x00 to 0x1F and 0x7F: ESC, BEL, BS, CR, LF, TAB,
// NUL...) written as "\x" and two upper-case hex digits, so that no name can move the
// terminal, forge a line or break a column; other bytes as they are.
void AppendVisible(std::string& out, std::string_view text);

// Appends a name for an address: control bytes and "%", "#" and "?" percent-encoded ("%0A",
// "%25", "%23", "%3F"), other bytes as they are.
void AppendUrlName(std::string& out, std::string_view name);

// Appends the address a report starts from (the root name): control bytes percent-encoded,
// other bytes as they are, so that an address already encoded stays as it is.
void AppendUrlRoot(std::string& out, std::string_view address);

// Appends a user name or password for "ftp://USER:PASSWORD@": control bytes and "@", ":",
// "/" and "%" percent-encoded, other bytes as they are.
void AppendUrlCredential(std::string& out, std::string_view text);

// Appends text for an HTML page, inside a double-quoted attribute or between tags: "<", ">"
// and the double quote as "&lt;", "&gt;" and "&quot;", other bytes as they are.
void AppendHtml(std::string& out, std::string_view text);
