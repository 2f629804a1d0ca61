#pragma once
// The parameters of one run: what the main dialog's connection fields and the firewall
// dialog edit, what a saved site holds, and what the FTP engine is given.

#include <string>

// The password offered for anonymous logon, in the e-mail form servers expect.
inline constexpr const char* kAnonymousPassword = "treevox@example.com";

struct SiteParams {
  std::string host;
  int port = 21;
  std::string user = "anonymous";
  std::string password = kAnonymousPassword;
  // Given to the logon for ACCT; no control edits it and no site stores it.
  std::string account;
  std::string remotePath;
  bool passive = true;
  bool listRecursive = true;
  std::string firewallHost;
  std::string firewallUser;
  std::string firewallPassword;
  int firewallPort = 0;
  // 0 to 8 (0: no firewall); -1 when the firewall dialog had no type checked.
  int firewallLogonType = 0;
  // The way to connect: 0 plain FTP, 1 explicit TLS, 2 implicit TLS.
  int security = 0;
  // The SHA-256 fingerprint of the certificate the user trusted for this site; empty: none.
  std::string trustedFingerprint;
};
