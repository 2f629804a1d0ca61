#pragma once
// How a control connection logs on, as FtpClient::Logon takes it: the site, the user and,
// with a firewall logon type other than 0, the firewall in between; and whether the
// connection runs over TLS.

#include <string>

enum class FtpSecurity {
  kPlain,        // FTP in clear
  kExplicitTls,  // AUTH TLS after the greeting, then PBSZ 0 and PROT P after the logon
  kImplicitTls,  // TLS from the first byte (port 990 by custom), PBSZ 0 and PROT P likewise
};

struct FtpTlsSettings {
  FtpSecurity security = FtpSecurity::kPlain;
  // A PEM file whose CA certificates are trusted instead of the system's; empty: the system's.
  std::string caFile;
  // The SHA-256 fingerprint of the one certificate trusted, as ParseFingerprint gives it;
  // empty: none, the trust above decides.
  std::string pin;
};

struct FtpLogonSettings {
  std::string host;
  int port = 21;
  std::string user;
  std::string password;
  std::string account;
  std::string firewallHost;
  std::string firewallUser;
  std::string firewallPassword;
  int firewallPort = 0;
  int firewallLogonType = 0;
  FtpTlsSettings tls;
};
