// The TLS twin over OpenSSL: each channel is an SSL object between two memory BIOs, so
// that the socket layer moves the bytes. Verification is run by OpenSSL with the host name
// set, but never ends the handshake (SSL_VERIFY_NONE): its result is read afterwards, so
// that pinning can still accept a certificate the system does not trust.

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <vector>

#include "lister/net/socket_api.h"
#include "lister/net/tls_channel.h"

namespace {

// Plain text comes out of SSL_read in pieces this big.
constexpr int kReadPiece = 16 * 1024;

std::string TakeErrors(const char* fallback) {
  std::string text;
  unsigned long code;
  while ((code = ERR_get_error()) != 0) {
    char line[256];
    ERR_error_string_n(code, line, sizeof line);
    if (!text.empty()) text += "; ";
    text += line;
  }
  return text.empty() ? fallback : text;
}

std::string NameText(const X509_NAME* name) {
  BIO* out = BIO_new(BIO_s_mem());
  if (out == nullptr) return std::string();
  X509_NAME_print_ex(out, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  long size = BIO_get_mem_data(out, &data);
  std::string text(data, size > 0 ? static_cast<std::size_t>(size) : 0);
  BIO_free(out);
  return text;
}

std::string TimeText(const ASN1_TIME* time) {
  struct tm parts = {};
  if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return std::string();
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

class OpenSslChannel : public TlsChannel {
 public:
  OpenSslChannel(SSL* ssl, bool verifyHost) : ssl_(ssl), verifyHost_(verifyHost) {}
  ~OpenSslChannel() override { SSL_free(ssl_); }

  TlsStatus Start(std::string* wire) override {
    ERR_clear_error();
    return Handshake(wire);
  }

  TlsStatus Feed(std::string_view received, std::string* plain, std::string* wire) override {
    if (status_ == TlsStatus::kFailed || status_ == TlsStatus::kClosed) return status_;
    ERR_clear_error();
    if (!received.empty() &&
        BIO_write(SSL_get_rbio(ssl_), received.data(), static_cast<int>(received.size())) !=
            static_cast<int>(received.size())) {
      return Fail("memory BIO refused the received bytes");
    }
    if (status_ == TlsStatus::kHandshaking && Handshake(wire) != TlsStatus::kOpen) {
      return status_;
    }
    char piece[kReadPiece];
    for (;;) {
      int got = SSL_read(ssl_, piece, sizeof piece);
      if (got > 0) {
        plain->append(piece, static_cast<std::size_t>(got));
        continue;
      }
      int error = SSL_get_error(ssl_, got);
      Drain(wire);
      if (error == SSL_ERROR_WANT_READ) return status_;
      if (error == SSL_ERROR_ZERO_RETURN) {
        status_ = TlsStatus::kClosed;
        return status_;
      }
      return Fail("TLS record refused");
    }
  }

  bool Seal(std::string_view text, std::string* wire) override {
    if (status_ != TlsStatus::kOpen) return false;
    ERR_clear_error();
    std::size_t written = 0;
    if (!text.empty() && SSL_write_ex(ssl_, text.data(), text.size(), &written) != 1) {
      Fail("TLS write failed");
      return false;
    }
    Drain(wire);
    return written == text.size();
  }

  void Close(std::string* wire) override {
    if (closeSent_ || (status_ != TlsStatus::kOpen && status_ != TlsStatus::kClosed)) return;
    closeSent_ = true;
    ERR_clear_error();
    SSL_shutdown(ssl_);
    Drain(wire);
  }

  std::string PeerCertificate() const override {
    X509* peer = SSL_get0_peer_certificate(ssl_);
    if (peer == nullptr) return std::string();
    int size = i2d_X509(peer, nullptr);
    if (size <= 0) return std::string();
    std::string der(static_cast<std::size_t>(size), '\0');
    auto* out = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(peer, &out);
    return der;
  }

  bool PeerTrusted(std::string* reason) const override {
    if (SSL_get0_peer_certificate(ssl_) == nullptr) {
      *reason = "no certificate";
      return false;
    }
    long result = SSL_get_verify_result(ssl_);
    if (result != X509_V_OK) {
      *reason = X509_verify_cert_error_string(result);
      return false;
    }
    if (!verifyHost_) {
      *reason = "host name not checkable";
      return false;
    }
    return true;
  }

  bool DescribePeer(CertificateFacts* facts) const override {
    X509* peer = SSL_get0_peer_certificate(ssl_);
    if (peer == nullptr) return false;
    facts->subject = NameText(X509_get_subject_name(peer));
    facts->issuer = NameText(X509_get_issuer_name(peer));
    facts->notBefore = TimeText(X509_get0_notBefore(peer));
    facts->notAfter = TimeText(X509_get0_notAfter(peer));
    return true;
  }

  bool Resumed() const override { return SSL_session_reused(ssl_) == 1; }
  std::string Error() const override { return error_; }

  SSL* Ssl() const { return ssl_; }

 private:
  TlsStatus Handshake(std::string* wire) {
    int result = SSL_do_handshake(ssl_);
    Drain(wire);
    if (result == 1) {
      status_ = TlsStatus::kOpen;
      return status_;
    }
    if (SSL_get_error(ssl_, result) == SSL_ERROR_WANT_READ) return status_;
    return Fail("TLS handshake failed");
  }

  // Moves what OpenSSL wrote for the peer into *wire.
  void Drain(std::string* wire) {
    BIO* out = SSL_get_wbio(ssl_);
    char piece[kReadPiece];
    int got;
    while ((got = BIO_read(out, piece, sizeof piece)) > 0) {
      wire->append(piece, static_cast<std::size_t>(got));
    }
  }

  TlsStatus Fail(const char* fallback) {
    error_ = TakeErrors(fallback);
    status_ = TlsStatus::kFailed;
    return status_;
  }

  SSL* ssl_;
  bool verifyHost_;
  TlsStatus status_ = TlsStatus::kHandshaking;
  bool closeSent_ = false;
  std::string error_;
};

// The sessions the server gave this context's channels, newest last. A TLS 1.3 ticket may
// be good for one resumption only (vsftpd's are), and each resumed data connection brings a
// new one, so every data connection takes the newest unused ticket; a TLS 1.2 session stays
// for all of them.
struct SessionPool {
  // Tickets kept: a server sends two after a full handshake and one after each resumption.
  static constexpr std::size_t kMaxSessions = 8;

  std::mutex lock;
  std::vector<SSL_SESSION*> sessions;

  ~SessionPool() {
    for (SSL_SESSION* session : sessions) SSL_SESSION_free(session);
  }

  // Called by OpenSSL on the thread that reads the ticket; keeps the reference it hands over.
  static int Add(SSL* ssl, SSL_SESSION* session) {
    auto* pool = static_cast<SessionPool*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    std::lock_guard<std::mutex> hold(pool->lock);
    if (pool->sessions.size() == kMaxSessions) {
      SSL_SESSION_free(pool->sessions.front());
      pool->sessions.erase(pool->sessions.begin());
    }
    pool->sessions.push_back(session);
    return 1;
  }

  // The newest session with one reference for the caller, or null.
  SSL_SESSION* Take() {
    std::lock_guard<std::mutex> hold(lock);
    if (sessions.empty()) return nullptr;
    SSL_SESSION* session = sessions.back();
    if (SSL_SESSION_get_protocol_version(session) >= TLS1_3_VERSION) {
      sessions.pop_back();
    } else {
      SSL_SESSION_up_ref(session);
    }
    return session;
  }
};

class OpenSslContext : public TlsContext {
 public:
  explicit OpenSslContext(SSL_CTX* context) : context_(context) {
    SSL_CTX_set_app_data(context_, &pool_);
    SSL_CTX_sess_set_new_cb(context_, &SessionPool::Add);
  }
  ~OpenSslContext() override {
    SSL_CTX_sess_set_new_cb(context_, nullptr);
    SSL_CTX_set_app_data(context_, nullptr);
    SSL_CTX_free(context_);
  }

  std::unique_ptr<TlsChannel> NewChannel(const std::string& host,
                                         const TlsChannel* resumeFrom) override {
    SSL* ssl = SSL_new(context_);
    if (ssl == nullptr) return nullptr;
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (in == nullptr || out == nullptr) {
      BIO_free(in);
      BIO_free(out);
      SSL_free(ssl);
      return nullptr;
    }
    // An empty memory BIO asks for more instead of reporting the end of the stream.
    BIO_set_mem_eof_return(in, -1);
    BIO_set_mem_eof_return(out, -1);
    SSL_set_bio(ssl, in, out);
    SSL_set_connect_state(ssl);
    IpAddress numeric;
    bool address = ParseHostAddress(host.c_str(), &numeric);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    bool verifyHost =
        address ? X509_VERIFY_PARAM_set1_ip(param, numeric.bytes, numeric.family == 4 ? 4 : 16) == 1
                : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0) == 1;
    // Server name indication is for names only.
    if (!address) SSL_set_tlsext_host_name(ssl, host.c_str());
    if (resumeFrom != nullptr) {
      SSL_SESSION* session = pool_.Take();
      if (session == nullptr) {
        session = SSL_get1_session(static_cast<const OpenSslChannel*>(resumeFrom)->Ssl());
      }
      if (session != nullptr) {
        SSL_set_session(ssl, session);
        SSL_SESSION_free(session);
      }
    }
    return std::make_unique<OpenSslChannel>(ssl, verifyHost);
  }

 private:
  SSL_CTX* context_;
  SessionPool pool_;
};

}  // namespace

std::unique_ptr<TlsContext> TlsContext::Create(const std::string& caFile, std::string* error) {
  ERR_clear_error();
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) {
    *error = TakeErrors("the TLS library could not start");
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
  SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
  // Sessions for the data connections come from the control connection's channel.
  SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL);
  bool loaded = caFile.empty()
                    ? SSL_CTX_set_default_verify_paths(context) == 1
                    : SSL_CTX_load_verify_locations(context, caFile.c_str(), nullptr) == 1;
  if (!loaded) {
    *error = caFile.empty() ? TakeErrors("the system's trusted certificates cannot be read")
                            : "cannot read CA certificates from " + caFile;
    ERR_clear_error();
    SSL_CTX_free(context);
    return nullptr;
  }
  return std::make_unique<OpenSslContext>(context);
}
