// Logging on, directly or through an FTP firewall. Each of the nine ways is a short
// sequence of steps: a command, and where a class-2 and a class-3 reply lead (another step,
// the success end or the failure end); any other reply class ends the logon at once with
// the server's line in Message(). Example, type 0 against an anonymous server:
//   -> USER anonymous   <- 331 Please specify the password.
//   -> PASS guest       <- 230 Login successful.              (done)

#include <cstdint>
#include <string>

#include "lister/ftp/ftp_client.h"
#include "lister/ftp/text_join.h"

namespace {

enum CommandCode : std::uint8_t {
  kUser,              // USER user
  kPass,              // PASS password
  kAcct,              // ACCT account
  kFirewallUser,      // USER firewallUser
  kFirewallPass,      // PASS firewallPassword
  kSite,              // SITE hostText
  kUserAtHost,        // USER user@hostText
  kOpen,              // OPEN hostText
  kFirewallAtHost,    // USER firewallUser@hostText
  kUserAtHostFire,    // USER user@hostText firewallUser
  kUserAtFireAtHost,  // USER user@firewallUser@hostText
  kPassAtFirePass,    // PASS password@firewallPassword
};

constexpr std::int8_t kDone = -1;
constexpr std::int8_t kFail = -2;

struct LogonStep {
  CommandCode command;
  std::int8_t onCompletion;    // where a 2xx reply leads
  std::int8_t onIntermediate;  // where a 3xx reply leads
};

constexpr int kMaxSteps = 6;

struct LogonSequence {
  int count;
  LogonStep steps[kMaxSteps];
};

constexpr LogonSequence kSequences[FtpClient::kFirewallTypes] = {
    // 0 None
    {3, {{kUser, kDone, 1}, {kPass, kDone, 2}, {kAcct, kDone, kFail}}},
    // 1 SITE hostname
    {6,
     {{kFirewallUser, 2, 1},
      {kFirewallPass, 2, kFail},
      {kSite, kFail, 3},
      {kUser, kDone, 4},
      {kPass, kDone, 5},
      {kAcct, kDone, kFail}}},
    // 2 USER after logon
    {5,
     {{kFirewallUser, 2, 1},
      {kFirewallPass, 2, kFail},
      {kUserAtHost, kDone, 3},
      {kPass, kDone, 4},
      {kAcct, kDone, kFail}}},
    // 3 Proxy OPEN
    {4, {{kOpen, 1, 1}, {kUser, kDone, 2}, {kPass, kDone, 3}, {kAcct, kDone, kFail}}},
    // 4 Transparent
    {5,
     {{kFirewallUser, 2, 1},
      {kFirewallPass, 2, kFail},
      {kUser, kDone, 3},
      {kPass, kDone, 4},
      {kAcct, kDone, kFail}}},
    // 5 USER with no logon
    {3, {{kUserAtHost, kDone, 1}, {kPass, kDone, 2}, {kAcct, kDone, kFail}}},
    // 6 USER FireID@Remotehost
    {5,
     {{kFirewallAtHost, 2, 1},
      {kFirewallPass, 2, kFail},
      {kUser, kDone, 3},
      {kPass, kDone, 4},
      {kAcct, kDone, kFail}}},
    // 7 USER RemoteID@remoteHost fire ID
    {3, {{kUserAtHostFire, kFail, 1}, {kPass, kDone, 2}, {kAcct, kDone, kFail}}},
    // 8 USER remoteID@fireID@remoteHost
    {3, {{kUserAtFireAtHost, kDone, 1}, {kPassAtFirePass, kDone, 2}, {kAcct, kDone, kFail}}},
};

struct LogonTexts {
  std::string user, password, account, firewallUser, firewallPassword, hostText;
};

std::string CommandLine(CommandCode code, const LogonTexts& t) {
  switch (code) {
    case kUser:
      return JoinText({"USER ", t.user});
    case kPass:
      return JoinText({"PASS ", t.password});
    case kAcct:
      return JoinText({"ACCT ", t.account});
    case kFirewallUser:
      return JoinText({"USER ", t.firewallUser});
    case kFirewallPass:
      return JoinText({"PASS ", t.firewallPassword});
    case kSite:
      return JoinText({"SITE ", t.hostText});
    case kUserAtHost:
      return JoinText({"USER ", t.user, "@", t.hostText});
    case kOpen:
      return JoinText({"OPEN ", t.hostText});
    case kFirewallAtHost:
      return JoinText({"USER ", t.firewallUser, "@", t.hostText});
    case kUserAtHostFire:
      return JoinText({"USER ", t.user, "@", t.hostText, " ", t.firewallUser});
    case kUserAtFireAtHost:
      return JoinText({"USER ", t.user, "@", t.firewallUser, "@", t.hostText});
    case kPassAtFirePass:
      return JoinText({"PASS ", t.password, "@", t.firewallPassword});
  }
  return std::string();
}

std::string Text(const char* text) {
  return text == nullptr ? std::string() : text;
}

}  // namespace

bool FtpClient::Logon(const char* host, int port, const char* user, const char* password,
                      const char* account, const char* firewallHost, const char* firewallUser,
                      const char* firewallPassword, int firewallPort, int firewallLogonType) {
  if (firewallLogonType < 0 || firewallLogonType >= kFirewallTypes) return false;
  LogonTexts texts{Text(user),         Text(password),         Text(account),
                   Text(firewallUser), Text(firewallPassword), Text(host)};
  // An IPv6 address in brackets, as in URLs, so that a firewall reads its port apart.
  if (texts.hostText.find(':') != std::string::npos && texts.hostText.front() != '[') {
    texts.hostText = JoinText({"[", texts.hostText, "]"});
  }
  if (port != 21) texts.hostText = JoinText({texts.hostText, ":", std::to_string(port)});

  bool direct = firewallLogonType == 0;
  if (!PrepareTls(direct ? host : firewallHost)) return false;
  if (!ConnectServer(direct ? host : firewallHost, direct ? port : firewallPort)) return false;
  if (!SecureBeforeGreeting()) return false;
  if (!Command("")) {
    // A greeting that never came or never ended keeps the text that says so.
    if (!gaveUp_) message_ = kTextNoSocket;
    return false;
  }
  if (!SecureAfterGreeting()) return false;
  const LogonSequence& sequence = kSequences[firewallLogonType];
  int step = 0;
  for (;;) {
    const LogonStep& current = sequence.steps[step];
    if (!SendCommand(CommandLine(current.command, texts)) || !ReadReply()) return false;
    std::int8_t next;
    if (replyClass_ == 2) {
      next = current.onCompletion;
    } else if (replyClass_ == 3) {
      next = current.onIntermediate;
    } else {
      return false;
    }
    if (next == kDone) return ProtectData();
    if (next == kFail) {
      message_ = kTextLogonFailed;
      return false;
    }
    step = next;
  }
}
