// FTP over TLS (RFC 4217), explicit and implicit:
//   explicit:  <- 220 greeting   -> AUTH TLS   <- 234 Proceed   (handshake, certificate check)
//   implicit:  (handshake, certificate check)  <- 220 greeting
//   both:      -> USER/PASS... as without TLS  -> PBSZ 0 <- 200  -> PROT P <- 200
// and every data connection, passive or active, starts its own handshake as soon as it is
// up, resuming the control connection's session (servers such as vsftpd demand it), and must
// show the control connection's certificate.
//
// Nothing of the logon leaves in clear: a refused AUTH TLS, a failed handshake or a failed
// certificate check closes the connection before the first USER, with a text that says why
// (and, for the check, the certificate's SHA-256 fingerprint, so that the user can pin it).
// The session runs to the host connected to: with a firewall logon type, the firewall, whose
// name the certificate must carry; every type's commands then pass through it protected.

#include "lister/ftp/ftp_client.h"
#include "lister/ftp/text_join.h"
#include "lister/tree/run_services.h"

namespace {

constexpr const char* kTextTlsSetup = "无法使用 TLS: ";
constexpr const char* kTextAuthRefused = "服务器不接受 AUTH TLS，未发送用户名和密码: ";
constexpr const char* kTextHandshakeFailed = "TLS 握手失败，未发送用户名和密码: ";
constexpr const char* kTextUntrusted = "服务器证书不可信，未发送用户名和密码 (";
constexpr const char* kTextPinMismatch =
    "服务器证书与信任的指纹不符，未发送用户名和密码；服务器证书的 SHA-256 指纹 ";
constexpr const char* kTextFingerprint = "); SHA-256 指纹 ";
constexpr const char* kTextNoCertificate = "服务器没有出示证书，未发送用户名和密码";
constexpr const char* kTextClearAfterAuth = "服务器在同意 TLS 之后又发来了未加密的数据";
constexpr const char* kTextProtRefused = "服务器不接受加密的数据连接: ";
constexpr const char* kTextDataHandshake = "数据连接的 TLS 握手失败: ";
constexpr const char* kTextDataClosed = "服务器关闭了数据连接";
constexpr const char* kTextDataCertificate = "数据连接出示了另一证书，SHA-256 指纹 ";

// The reply that lets the client start its handshake.
constexpr std::string_view kAuthAccepted = "234";

std::string VerdictText(const TlsCheck& check) {
  switch (check.verdict) {
    case TlsVerdict::kUntrusted:
      return JoinText({kTextUntrusted, check.reason, kTextFingerprint, check.fingerprint});
    case TlsVerdict::kPinMismatch:
      return JoinText({kTextPinMismatch, check.fingerprint});
    case TlsVerdict::kNoCertificate:
    case TlsVerdict::kTrusted:
    case TlsVerdict::kPinned:
      break;
  }
  return kTextNoCertificate;
}

}  // namespace

bool FtpClient::Logon(const FtpLogonSettings& logon) {
  SetTls(logon.tls);
  return Logon(logon.host.c_str(), logon.port, logon.user.c_str(), logon.password.c_str(),
               logon.account.c_str(), logon.firewallHost.c_str(), logon.firewallUser.c_str(),
               logon.firewallPassword.c_str(), logon.firewallPort, logon.firewallLogonType);
}

bool FtpClient::PrepareTls(const char* host) {
  tlsCheck_ = TlsCheck();
  tlsContext_.reset();
  if (tls_.security == FtpSecurity::kPlain) return true;
  tlsHost_ = host == nullptr ? "" : host;
  std::string error;
  tlsContext_ = TlsContext::Create(tls_.caFile, &error);
  if (tlsContext_ == nullptr) {
    message_ = JoinText({kTextTlsSetup, error});
    return false;
  }
  return true;
}

bool FtpClient::SecureBeforeGreeting() {
  return tls_.security != FtpSecurity::kImplicitTls || OpenControlTls();
}

bool FtpClient::SecureAfterGreeting() {
  if (tls_.security != FtpSecurity::kExplicitTls) return true;
  if (!SendCommand("AUTH TLS") || !ReadReply()) return false;
  if (!std::string_view(message_).starts_with(kAuthAccepted)) {
    message_ = JoinText({kTextAuthRefused, message_});
    control_.Close();
    return false;
  }
  return OpenControlTls();
}

bool FtpClient::OpenControlTls() {
  std::unique_ptr<TlsChannel> channel = tlsContext_->NewChannel(tlsHost_, nullptr);
  bool started = channel != nullptr && control_.StartTls(std::move(channel));
  bool open = started && control_.WaitTls();
  if (!open) {
    std::string reason = control_.TlsError();
    if (!started && control_.IsConnected()) reason = kTextClearAfterAuth;
    if (reason.empty())
      reason = control_.TimedOut() ? TimeoutText(kTextNoReply) : kTextControlClosed;
    message_ = services_.IsCancelled() ? "" : JoinText({kTextHandshakeFailed, reason});
    control_.Close();
    return false;
  }
  control_.InspectTls([this](const TlsChannel& tls) { tlsCheck_ = CheckPeer(tls, tls_.pin); });
  if (!Accepted(tlsCheck_)) {
    message_ = VerdictText(tlsCheck_);
    control_.Close();
    return false;
  }
  return true;
}

bool FtpClient::ProtectData() {
  if (tls_.security == FtpSecurity::kPlain) return true;
  if (Command("PBSZ 0") && Command("PROT P")) return true;
  if (!gaveUp_ && control_.IsConnected()) message_ = JoinText({kTextProtRefused, message_});
  return false;
}

bool FtpClient::DescribeCertificate(CertificateFacts* facts) {
  bool described = false;
  control_.InspectTls([&](const TlsChannel& tls) { described = tls.DescribePeer(facts); });
  return described;
}

bool FtpClient::ArmDataTls(LineSocket& data) {
  if (tlsContext_ == nullptr) return true;
  std::unique_ptr<TlsChannel> channel;
  control_.InspectTls(
      [&](const TlsChannel& tls) { channel = tlsContext_->NewChannel(tlsHost_, &tls); });
  if (channel == nullptr) {
    Fail(JoinText({kTextDataHandshake, kTextTlsSetup}));
    return false;
  }
  data.ArmTls(std::move(channel));
  return true;
}

bool FtpClient::OpenDataTls(LineSocket& data) {
  if (tlsContext_ == nullptr) return true;
  std::string failure;
  if (!data.WaitTls()) {
    if (services_.IsCancelled()) return false;
    std::string reason = data.TlsError();
    if (reason.empty()) reason = data.TimedOut() ? TimeoutText(kTextNoData) : kTextDataClosed;
    failure = JoinText({kTextDataHandshake, reason});
  } else {
    std::string fingerprint;
    data.InspectTls(
        [&](const TlsChannel& tls) { fingerprint = FingerprintText(tls.PeerCertificate()); });
    if (fingerprint != tlsCheck_.fingerprint)
      failure = JoinText({kTextDataCertificate, fingerprint});
  }
  if (failure.empty()) return true;
  // What the server says of this transfer cannot be matched to a listing that never came:
  // the run ends here, as when a connection is lost.
  Fail(failure);
  control_.Close();
  return false;
}
