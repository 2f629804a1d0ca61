/*
 * Escapes byte strings for plain report text, addresses and HTML. Control bytes become \xHH or
 * %HH, each address use percent-encodes its own extra set of bytes, and the HTML form replaces
 * three characters with entities.
 */
#include "lister/report/name_escapes.h"

namespace {

// Indexed by a byte's high and low nibble, giving upper-case hex.
constexpr char kHex[] = "0123456789ABCDEF";

// Counts DEL (0x7F) along with bytes below 0x20.
bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

void AppendHex(std::string& out, const char* lead, unsigned char byte) {
  out += lead;
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

// Appends text with every control byte and every byte of alsoEncoded percent-encoded.
void AppendPercentEncoded(std::string& out, std::string_view text, std::string_view alsoEncoded) {
  // Works byte by byte: with AppendUrlName, "a%b" becomes "a%25b".
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (IsControl(byte) || alsoEncoded.find(c) != std::string_view::npos) {
      AppendHex(out, "%", byte);
    } else {
      out += c;
    }
  }
}

}  // namespace

void AppendVisible(std::string& out, std::string_view text) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (IsControl(byte)) {
      AppendHex(out, "\\x", byte);
    } else {
      out += c;
    }
  }
}

void AppendUrlName(std::string& out, std::string_view name) {
  AppendPercentEncoded(out, name, "%#?");
}

void AppendUrlRoot(std::string& out, std::string_view address) {
  // With an empty extra set, "%20" passes unchanged.
  AppendPercentEncoded(out, address, {});
}

void AppendUrlCredential(std::string& out, std::string_view text) {
  // Encodes the bytes that would end the user or password or the authority part.
  AppendPercentEncoded(out, text, "@:/%");
}

void AppendHtml(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
}
