/*
 * Turns a server certificate's DER bytes into the colon-separated, upper-case SHA-256 fingerprint
 * text, turns a fingerprint typed in either accepted form into that same text, and reaches the
 * verdict on a channel's peer. Because both sides end up in one form, CheckPeer compares a pin
 * with the fingerprint as plain strings, so the pin it is given must already be in that form.
 */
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
  // Either 64 digits, or 32 pairs with one colon between each two.
  bool colons = text.find(':') != std::string_view::npos;
  std::size_t step = colons ? 3 : 2;
  // With colons the text is 32 pairs and 31 colons, 3*32-1 = 95 characters; without, it is 64
  // digits. Any other length fails here, before the loop reads text[at + 1].
  if (text.size() != (colons ? 3 * kDigestBytes - 1 : 2 * kDigestBytes)) return false;
  std::string parsed;
  for (std::size_t at = 0; at < text.size(); at += step) {
    // The last pair is at 93, and 93 + 2 = 95 is past the end, so only the 31 inner separators are
    // checked.
    if (colons && at + 2 < text.size() && text[at + 2] != ':') return false;
    int high = HexValue(text[at]);
    int low = HexValue(text[at + 1]);
    if (high < 0 || low < 0) return false;
    if (!parsed.empty()) parsed += ':';
    parsed += kHexDigits[high];
    parsed += kHexDigits[low];
  }
  *fingerprint = parsed;
  return true;
}

TlsCheck CheckPeer(const TlsChannel& channel, const std::string& pin) {
  TlsCheck check;
  std::string der = channel.PeerCertificate();
  // Without a certificate the verdict stays kNoCertificate and the fingerprint stays empty.
  if (der.empty()) return check;
  check.fingerprint = FingerprintText(der);
  // A pin decides alone: PeerTrusted is not called, so reason stays empty.
  if (!pin.empty()) {
    check.verdict = check.fingerprint == pin ? TlsVerdict::kPinned : TlsVerdict::kPinMismatch;
    return check;
  }
  check.verdict =
      channel.PeerTrusted(&check.reason) ? TlsVerdict::kTrusted : TlsVerdict::kUntrusted;
  return check;
}
