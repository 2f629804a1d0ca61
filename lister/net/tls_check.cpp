#include "lister/net/tls_check.h"

#include "lister/net/sha256.h"
#include "lister/net/tls_channel.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kDigestBytes = 32;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FingerprintText(std::string_view der) {
  std::string text;
  for (std::uint8_t byte : Sha256(der)) {
    if (!text.empty()) text += ':';
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 15];
  }
  return text;
}

bool ParseFingerprint(std::string_view text, std::string* fingerprint) {
  bool colons = text.find(':') != std::string_view::npos;
  std::string parsed;
  std::size_t digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ':') {
      // Only between pairs: "AB:CD", never "A:BC", "::" or at either end.
      if (digits == 0 || digits % 2 != 0 || i + 1 == text.size()) return false;
      continue;
    }
    int value = HexValue(c);
    if (value < 0) return false;
    if (colons && digits % 2 == 0 && digits > 0 && text[i - 1] != ':') return false;
    if (digits % 2 == 0 && digits > 0) parsed += ':';
    parsed += kHexDigits[value];
    ++digits;
  }
  if (digits != 2 * kDigestBytes) return false;
  *fingerprint = parsed;
  return true;
}

TlsCheck CheckPeer(const TlsChannel& channel, const std::string& pin) {
  TlsCheck check;
  std::string der = channel.PeerCertificate();
  if (der.empty()) return check;
  check.fingerprint = FingerprintText(der);
  if (!pin.empty()) {
    check.verdict = check.fingerprint == pin ? TlsVerdict::kPinned : TlsVerdict::kPinMismatch;
    return check;
  }
  check.verdict =
      channel.PeerTrusted(&check.reason) ? TlsVerdict::kTrusted : TlsVerdict::kUntrusted;
  return check;
}
