#pragma once
// The one check of a server's certificate, the same above both TLS twins. A pinned
// fingerprint, when there is one, is the whole check: exactly that certificate is taken,
// whatever the system thinks of it, and any other is refused (a changed certificate must be
// trusted again). Without one, the twin's judgement decides: a chain to a trusted root (the
// system's, or those of the CA file) and the host name in the certificate.
//
// Fingerprints are SHA-256 of the certificate's DER bytes, written as openssl x509
// -fingerprint -sha256 prints them: "AB:01:...:EF", 32 pairs of upper-case hex digits.

#include <string>
#include <string_view>

class TlsChannel;

enum class TlsVerdict {
  kTrusted,      // the system's trust and the host name
  kPinned,       // the pinned fingerprint
  kUntrusted,    // no pin, and the system does not trust it for this host
  kPinMismatch,  // a pin, and another certificate
  kNoCertificate,
};

struct TlsCheck {
  TlsVerdict verdict = TlsVerdict::kNoCertificate;
  std::string fingerprint;  // of the certificate seen, in the text form above
  std::string reason;       // the twin's reason when kUntrusted (ASCII)
};

// The fingerprint of DER bytes, in the text form above.
std::string FingerprintText(std::string_view der);
// Reads 64 hex digits, optionally in pairs split by ":" (either case), into the text form
// above; false for anything else.
bool ParseFingerprint(std::string_view text, std::string* fingerprint);
// pin: a fingerprint in the text form above, or empty for none.
TlsCheck CheckPeer(const TlsChannel& channel, const std::string& pin);
inline bool Accepted(const TlsCheck& check) {
  return check.verdict == TlsVerdict::kTrusted || check.verdict == TlsVerdict::kPinned;
}
