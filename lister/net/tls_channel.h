#pragma once
// TLS for the lister's connections, as one interface with a twin per system: OpenSSL
// natively (tls_openssl.cpp), SChannel on Windows (tls_win.cpp). A channel moves no bytes
// itself: the socket that carries it hands it what arrived and sends what it gives back, so
// both twins run on any thread that holds the socket's lock, never block, and can be driven
// by a test without a network.
//
//   TlsContext (one per control connection: trust anchors, the library's credentials)
//     NewChannel(host, nullptr)    the control connection
//     NewChannel(host, &control)   each data connection, resuming the control's session
//   channel.Start(&wire)            ClientHello to send
//   channel.Feed(bytes, &plain, &wire)  until kOpen; then records in, text out
//   channel.Seal(text, &wire)       a record to send
//   channel.Close(&wire)            close_notify
//
// Limits: TLS 1.2 and later, no client certificates, no renegotiation. The certificate is
// judged by the twin against the system's trust (or the CA file given) and the host name;
// pinning and the verdict the user sees live above the twins, in tls_check.h.

#include <memory>
#include <string>
#include <string_view>

enum class TlsStatus {
  kHandshaking,  // more bytes from the peer are needed to finish the handshake
  kOpen,         // the handshake is done: records carry data both ways
  kClosed,       // the peer sent close_notify: nothing more will come
  kFailed,       // the handshake or a record failed; Error() says why
};

// What the certificate says of itself, for a person to judge (UTF-8 or ASCII texts).
struct CertificateFacts {
  std::string subject;
  std::string issuer;
  std::string notBefore;  // "YYYY-MM-DD HH:MM:SS UTC"
  std::string notAfter;
};

class TlsChannel {
 public:
  virtual ~TlsChannel() = default;

  // The first flight of the handshake.
  virtual TlsStatus Start(std::string* wire) = 0;
  // Takes every byte received (a partial record is kept for the next call), appends the
  // data they held to *plain and what must be sent in answer to *wire.
  virtual TlsStatus Feed(std::string_view received, std::string* plain, std::string* wire) = 0;
  // One or more records holding text; false once the channel is not open.
  virtual bool Seal(std::string_view text, std::string* wire) = 0;
  // The close_notify alert, once; nothing when the handshake never ended.
  virtual void Close(std::string* wire) = 0;

  // The server's certificate as DER bytes; empty before the handshake ended.
  virtual std::string PeerCertificate() const = 0;
  // The system's judgement: the chain ends at a trusted root (or the CA file's) and the
  // certificate names the host. False with a short reason (ASCII) otherwise.
  virtual bool PeerTrusted(std::string* reason) const = 0;
  virtual bool DescribePeer(CertificateFacts* facts) const = 0;
  // The session was resumed from the channel given to NewChannel.
  virtual bool Resumed() const = 0;
  // Why the last call failed (ASCII).
  virtual std::string Error() const = 0;
};

class TlsContext {
 public:
  virtual ~TlsContext() = default;

  // caFile: a PEM file whose certificates are the only trust anchors; empty for the
  // system's. Null, with *error set, when the library or the file cannot be used.
  static std::unique_ptr<TlsContext> Create(const std::string& caFile, std::string* error);

  // A client channel to host (a DNS name or a dotted address, checked against the
  // certificate), resuming resumeFrom's session when given and the library allows.
  virtual std::unique_ptr<TlsChannel> NewChannel(const std::string& host,
                                                 const TlsChannel* resumeFrom) = 0;
};
