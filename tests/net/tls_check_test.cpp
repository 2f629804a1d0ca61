// The portable half of TLS: SHA-256 against the standard's vectors, the fingerprint text as
// openssl prints it, the fingerprints a user may type, and the verdict a pin or the twin's
// judgement gives.

#include <gtest/gtest.h>

#include <string>

#include "lister/net/sha256.h"
#include "lister/net/tls_channel.h"
#include "lister/net/tls_check.h"

namespace {

std::string Hex(const std::array<std::uint8_t, 32>& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

struct DigestCase {
  std::string input;
  const char* digest;
};

TEST(Sha256, MatchesTheStandardVectorsAcrossBlockEdges) {
  const DigestCase cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      // 55, 56 and 64 bytes: the length fits the last block, spills into another, or the
      // marker starts one of its own.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const DigestCase& c : cases) {
    EXPECT_EQ(Hex(Sha256(c.input)), c.digest) << c.input.size() << " bytes";
  }
}

TEST(Fingerprint, IsWrittenAsOpensslPrintsIt) {
  EXPECT_EQ(FingerprintText("abc"),
            "BA:78:16:BF:8F:01:CF:EA:41:41:40:DE:5D:AE:22:23:B0:03:61:A3:96:17:7A:9C:B4:10:FF:"
            "61:F2:00:15:AD");
}

TEST(Fingerprint, AcceptsPairsWithOrWithoutColonsAndNothingElse) {
  const std::string canonical = FingerprintText("abc");
  std::string lower;
  std::string bare;
  for (char c : canonical) {
    lower += static_cast<char>(c >= 'A' ? c + 32 : c);
    if (c != ':') bare += lower.back();
  }
  struct Case {
    std::string text;
    bool good;
  };
  const Case cases[] = {
      {canonical, true},
      {bare, true},
      {bare.substr(0, 10) + "ZZ" + bare.substr(12), false},  // not hex
      {bare.substr(2), false},                               // 62 digits
      {bare + "00", false},                                  // 66 digits
      {":" + canonical, false},
      {canonical + ":", false},
      {lower, true},
      {canonical.substr(0, 1) + ":" + canonical.substr(1, 1) + canonical.substr(3), false},
      {canonical.substr(0, 3) + ":" + canonical.substr(3), false},  // "::"
      {canonical.substr(0, 5) + canonical.substr(6), false},        // a colon left out
      {"", false},
  };
  for (const Case& c : cases) {
    std::string parsed;
    EXPECT_EQ(ParseFingerprint(c.text, &parsed), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(parsed, canonical) << c.text;
    }
  }
}

// A channel that only answers the check's questions.
class CertificateOnly : public TlsChannel {
 public:
  CertificateOnly(std::string der, bool trusted) : der_(std::move(der)), trusted_(trusted) {}
  TlsStatus Start(std::string*) override { return TlsStatus::kFailed; }
  TlsStatus Feed(std::string_view, std::string*, std::string*) override {
    return TlsStatus::kFailed;
  }
  bool Seal(std::string_view, std::string*) override { return false; }
  void Close(std::string*) override {}
  std::string PeerCertificate() const override { return der_; }
  bool PeerTrusted(std::string* reason) const override {
    if (!trusted_) *reason = "self-signed certificate";
    return trusted_;
  }
  bool DescribePeer(CertificateFacts*) const override { return false; }
  bool Resumed() const override { return false; }
  std::string Error() const override { return std::string(); }

 private:
  std::string der_;
  bool trusted_;
};

TEST(CheckPeer, APinDecidesAloneAndTheSystemOtherwise) {
  const std::string seen = FingerprintText("certificate");
  const std::string other = FingerprintText("another");
  struct Case {
    bool trusted;
    std::string pin;
    TlsVerdict verdict;
  };
  const Case cases[] = {
      {true, "", TlsVerdict::kTrusted},
      {false, "", TlsVerdict::kUntrusted},
      {false, seen, TlsVerdict::kPinned},
      {true, seen, TlsVerdict::kPinned},
      // A changed certificate is refused even when the system would trust it.
      {true, other, TlsVerdict::kPinMismatch},
      {false, other, TlsVerdict::kPinMismatch},
  };
  for (const Case& c : cases) {
    TlsCheck check = CheckPeer(CertificateOnly("certificate", c.trusted), c.pin);
    EXPECT_EQ(check.verdict, c.verdict) << c.trusted << " " << c.pin;
    EXPECT_EQ(check.fingerprint, seen);
    EXPECT_EQ(Accepted(check),
              c.verdict == TlsVerdict::kTrusted || c.verdict == TlsVerdict::kPinned);
  }
  EXPECT_EQ(CheckPeer(CertificateOnly("", true), "").verdict, TlsVerdict::kNoCertificate);
  EXPECT_EQ(CheckPeer(CertificateOnly("certificate", false), "").reason, "self-signed certificate");
}

}  // namespace
