#pragma once
// The command line of the treevox command:
//
//   treevox [OPTIONS] ftp://[USER[:PASSWORD]@]HOST[:PORT][/PATH]
//   treevox [OPTIONS] ftps://[USER[:PASSWORD]@]HOST[:PORT][/PATH]   (implicit TLS, port 990)
//   treevox [OPTIONS] --local FOLDER
//
// Each option turns one start-up value of the lister's dialog around (see kUsage). In the
// URL, %XX escapes are decoded in the user name, the password and the path, so that an "@"
// or ":" can be part of them; a host in brackets may hold an IPv6 address.

#include <string>

#include "lister/ftp/logon_settings.h"

enum class ReportKind { kTree, kList, kUrl, kHtml, kJson };
enum class OutputEncoding { kAuto, kUtf8, kRaw };

// The password of an anonymous logon, as the dialog fills it in at start-up.
inline constexpr const char* kAnonymousPassword = "treevox@example.com";

// The most control connections one walk opens: far more than servers allow one address.
inline constexpr int kMaxConnections = 16;
// The longest --timeout: a day.
inline constexpr int kMaxTimeoutSeconds = 86400;

struct CommandLine {
  bool local = false;
  std::string folder;

  std::string host;
  int port = 21;
  std::string user = "anonymous";
  std::string password = kAnonymousPassword;
  std::string path;
  bool passive = true;
  bool recursive = true;
  // Control connections of a folder-by-folder walk.
  int connections = 1;
  // Seconds a connection may stay silent before the run gives up on it.
  int timeoutSeconds = 300;
  int firewallType = 0;
  std::string firewallHost;
  int firewallPort = 0;
  std::string firewallUser;
  std::string firewallPassword;
  // --tls (explicit) or an ftps:// URL (implicit), --cacert and --fingerprint.
  FtpTlsSettings tls;

  ReportKind report = ReportKind::kTree;
  bool extended = true;
  bool showFiles = true;
  bool useChineseCharacters = true;
  bool credentials = false;

  std::string outputPath;
  OutputEncoding encoding = OutputEncoding::kAuto;
};

extern const char* const kUsage;

// Fills line from the arguments (without the program name); false with a one-line error
// text for a usage error.
bool ParseCommandLine(int count, const char* const* arguments, CommandLine* line,
                      std::string* error);

// Root name and prefix length of a run, as the dialog forms them: "ftp://" host, ":" port
// unless it is 21, then the path with a leading "/" and without one trailing "/"; the prefix
// length is the path's length without its leading and trailing "/".
std::string RemoteRootName(const CommandLine& line, std::size_t* prefixLength);
