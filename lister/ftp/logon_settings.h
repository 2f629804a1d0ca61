#pragma once
// How a control connection logs on, as FtpClient::Logon takes it: the site, the user and,
// with a firewall logon type other than 0, the firewall in between.

#include <string>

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
};
