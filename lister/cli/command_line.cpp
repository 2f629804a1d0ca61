#include "lister/cli/command_line.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "lister/ftp/command_text.h"
#include "lister/ftp/root_name.h"
#include "lister/net/tls_check.h"

const char* const kUsage =
    "usage: treevox [OPTIONS] ftp://[USER[:PASSWORD]@]HOST[:PORT][/PATH]\n"
    "       treevox [OPTIONS] ftps://[USER[:PASSWORD]@]HOST[:PORT][/PATH]\n"
    "       treevox [OPTIONS] --local FOLDER\n"
    "ftps:// is FTP over implicit TLS (port 990 unless given).\n"
    "options:\n"
    "  --active                 active data connections (PORT) instead of passive ones\n"
    "  --per-folder             one LIST per folder instead of one recursive LIST -R\n"
    "  --connections N          with --per-folder: list folders over N connections at once\n"
    "                           (1 to 16, default 1); the report is the same as with one\n"
    "  --report tree|list|url|html|json   the report to write (default tree)\n"
    "  --no-extended            no sizes and folder summaries in the tree report\n"
    "  --no-files               folders only, in the tree and in list and URL reports\n"
    "  --ascii                  ASCII connectors in the tree report\n"
    "  --credentials            user and password in the URL and HTML reports\n"
    "  --timeout SECONDS        give up on a server silent this long (1 to 86400,\n"
    "                           default 300); the report of what was listed is written\n"
    "  --tls                    explicit TLS on an ftp:// URL (AUTH TLS, then every data\n"
    "                           connection in TLS); fails when the server refuses it\n"
    "  --cacert FILE            trust the CA certificates of this PEM file instead of the\n"
    "                           system's\n"
    "  --fingerprint HEX        trust exactly the server certificate with this SHA-256\n"
    "                           fingerprint (64 hex digits, colons allowed)\n"
    "  --firewall-type N        0 (none) to 8\n"
    "  --firewall-host H  --firewall-port P  --firewall-user U  --firewall-password W\n"
    "  -o FILE                  write the report to FILE (GBK bytes unless --utf8)\n"
    "  --utf8 | --raw           standard output in UTF-8 or as raw GBK bytes (default:\n"
    "                           on Linux the locale's character set, terminal or pipe;\n"
    "                           on Windows UTF-8 in a console, raw otherwise)\n";

namespace {

// Ports and firewall types: decimal digits only, within [low, high].
bool ReadNumber(std::string_view text, int low, int high, int* value) {
  // At most nine digits keeps the number below 10^9, so the int cannot overflow. Leading zeros are
  // accepted ("007" is 7); "65536" against a high of 65535 fails.
  if (text.empty() || text.size() > 9) return false;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < low || number > high) return false;
  *value = number;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // -1 marks a character that is not a hex digit; Decode tests for it.
  return -1;
}

// %XX becomes its byte; a "%" not followed by two hex digits stays as it is.
std::string Decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test i + 2 < size makes sure both digits exist. Example: "a%2Fb" becomes "a/b", while a
    // trailing "%4" or "%zz" is copied as it is.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      // Skips the two digits just consumed.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The port of implicit TLS when an ftps:// URL names none.
constexpr int kImplicitTlsPort = 990;

bool ParseUrl(std::string_view url, CommandLine* line, std::string* error) {
  constexpr std::string_view kScheme = "ftp://";
  constexpr std::string_view kTlsScheme = "ftps://";
  std::string_view rest;
  if (url.starts_with(kScheme)) {
    rest = url.substr(kScheme.size());
  } else if (url.starts_with(kTlsScheme)) {
    rest = url.substr(kTlsScheme.size());
    line->tls.security = FtpSecurity::kImplicitTls;
    // Set before the authority is read, so a port written in the URL replaces 990.
    line->port = kImplicitTlsPort;
  } else {
    *error = std::string("not an ftp:// or ftps:// URL: ").append(url);
    return false;
  }
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  line->path = slash == std::string_view::npos ? "" : Decode(rest.substr(slash));

  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view userInfo = authority.substr(0, at);
    // The first colon splits the user from the password, so the password may itself hold colons.
    std::size_t colon = userInfo.find(':');
    line->user = Decode(userInfo.substr(0, colon));
    line->password = colon == std::string_view::npos ? "" : Decode(userInfo.substr(colon + 1));
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  // A bracketed host carries colons of its own: "[::1]:2121" gives host "::1" and port "2121".
  if (!host.empty() && host[0] == '[') {
    std::size_t close = host.find(']');
    if (close == std::string_view::npos) {
      *error = std::string("unclosed [ in the host of ").append(url);
      return false;
    }
    std::string_view after = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!after.empty()) {
      if (after[0] != ':') {
        *error = std::string("unexpected text after the host in ").append(url);
        return false;
      }
      port = after.substr(1);
    }
  } else {
    // Without brackets the last colon splits off the port: "a:b:21" gives host "a:b" and port
    // "21".
    std::size_t colon = host.rfind(':');
    if (colon != std::string_view::npos) {
      port = host.substr(colon + 1);
      host = host.substr(0, colon);
    }
  }
  if (host.empty()) {
    *error = std::string("no host in ").append(url);
    return false;
  }
  line->host = host;
  // port.data() is null only when no port separator was seen. "host:" leaves an empty but non-null
  // view, which ReadNumber rejects as a bad port.
  if (port.data() && !ReadNumber(port, 1, 65535, &line->port)) {
    *error = std::string("bad port in ").append(url);
    return false;
  }
  return true;
}

}  // namespace

bool ParseCommandLine(int count, const char* const* arguments, CommandLine* line,
                      std::string* error) {
  const char* target = nullptr;
  bool explicitTls = false;
  for (int i = 0; i < count; ++i) {
    std::string_view option = arguments[i];
    // Consumes the next argument and advances the loop's i past it, so a value is never read as an
    // option. "-o --active" writes to a file named "--active".
    auto value = [&](const char** text) {
      if (i + 1 >= count) {
        *error = std::string("missing value after ").append(option);
        return false;
      }
      *text = arguments[++i];
      return true;
    };
    const char* text = nullptr;
    if (option == "--active") {
      line->passive = false;
    } else if (option == "--per-folder") {
      line->recursive = false;
    } else if (option == "--no-extended") {
      line->extended = false;
    } else if (option == "--no-files") {
      line->showFiles = false;
    } else if (option == "--ascii") {
      line->useChineseCharacters = false;
    } else if (option == "--credentials") {
      line->credentials = true;
    } else if (option == "--utf8") {
      line->encoding = OutputEncoding::kUtf8;
    } else if (option == "--raw") {
      line->encoding = OutputEncoding::kRaw;
    } else if (option == "--report") {
      if (!value(&text)) return false;
      std::string_view kind = text;
      if (kind == "tree") {
        line->report = ReportKind::kTree;
      } else if (kind == "list") {
        line->report = ReportKind::kList;
      } else if (kind == "url") {
        line->report = ReportKind::kUrl;
      } else if (kind == "html") {
        line->report = ReportKind::kHtml;
      } else if (kind == "json") {
        line->report = ReportKind::kJson;
      } else {
        *error = std::string("unknown report: ").append(kind);
        return false;
      }
    } else if (option == "--firewall-type") {
      if (!value(&text)) return false;
      if (!ReadNumber(text, 0, 8, &line->firewallType)) {
        *error = std::string("firewall type must be 0 to 8: ").append(text);
        return false;
      }
    } else if (option == "--connections") {
      if (!value(&text)) return false;
      if (!ReadNumber(text, 1, kMaxConnections, &line->connections)) {
        *error = std::string("connections must be 1 to ")
                     .append(std::to_string(kMaxConnections))
                     .append(": ")
                     .append(text);
        return false;
      }
    } else if (option == "--timeout") {
      if (!value(&text)) return false;
      if (!ReadNumber(text, 1, kMaxTimeoutSeconds, &line->timeoutSeconds)) {
        *error = std::string("timeout must be 1 to ")
                     .append(std::to_string(kMaxTimeoutSeconds))
                     .append(" seconds: ")
                     .append(text);
        return false;
      }
    } else if (option == "--firewall-port") {
      if (!value(&text)) return false;
      if (!ReadNumber(text, 0, 65535, &line->firewallPort)) {
        *error = std::string("bad firewall port: ").append(text);
        return false;
      }
    } else if (option == "--tls") {
      explicitTls = true;
    } else if (option == "--cacert") {
      if (!value(&text)) return false;
      // An empty name is refused here because tlsAsked below treats an empty caFile as --cacert
      // not given.
      line->tls.caFile = text;
      if (line->tls.caFile.empty()) {
        *error = "empty file name after --cacert";
        return false;
      }
    } else if (option == "--fingerprint") {
      if (!value(&text)) return false;
      if (!ParseFingerprint(text, &line->tls.pin)) {
        *error = std::string("a fingerprint is 64 hex digits, in pairs split by colons or not: ")
                     .append(text);
        return false;
      }
    } else if (option == "--firewall-host") {
      if (!value(&text)) return false;
      line->firewallHost = text;
    } else if (option == "--firewall-user") {
      if (!value(&text)) return false;
      line->firewallUser = text;
    } else if (option == "--firewall-password") {
      if (!value(&text)) return false;
      line->firewallPassword = text;
    } else if (option == "-o") {
      if (!value(&text)) return false;
      line->outputPath = text;
    } else if (option == "--local") {
      if (!value(&text)) return false;
      // A --local after a URL, or a second --local, counts as a second target.
      if (target) {
        *error = "more than one site or folder given";
        return false;
      }
      line->local = true;
      line->folder = text;
      target = text;
    } else if (!option.empty() && option[0] == '-') {
      *error = std::string("unknown option: ").append(option);
      return false;
    } else {
      if (target) {
        *error = "more than one site or folder given";
        return false;
      }
      if (!ParseUrl(option, line, error)) return false;
      // Points into arguments, only to mark that a target was seen.
      target = arguments[i];
    }
  }
  if (!target) {
    *error = "no ftp:// URL and no --local FOLDER given";
    return false;
  }
  // "--local" followed by an empty argument passes the value lambda and is refused only here.
  if (line->local && line->folder.empty()) {
    *error = "empty folder after --local";
    return false;
  }
  if (!line->local) {
    // Each of these goes into a command line, where CR or LF would start another command.
    const std::pair<const char*, const std::string*> fields[] = {
        {"host", &line->host},
        {"user", &line->user},
        {"password", &line->password},
        {"path", &line->path},
        {"firewall host", &line->firewallHost},
        {"firewall user", &line->firewallUser},
        {"firewall password", &line->firewallPassword}};
    for (const auto& [name, field] : fields) {
      if (!FitsOneCommand(*field)) {
        *error = std::string("the ").append(name).append(
            " holds CR, LF or NUL (perhaps as %0D, %0A or %00), which would end an FTP command");
        return false;
      }
    }
  }
  // Any TLS option counts, so a --cacert or --fingerprint makes the run TLS-only even without
  // --tls.
  bool tlsAsked = explicitTls || !line->tls.caFile.empty() || !line->tls.pin.empty();
  if (tlsAsked && line->local) {
    *error = "--tls, --cacert and --fingerprint need an ftp:// or ftps:// URL";
    return false;
  }
  if (explicitTls && line->tls.security == FtpSecurity::kImplicitTls) {
    *error = "--tls asks for explicit TLS on an ftp:// URL; an ftps:// URL is implicit TLS";
    return false;
  }
  // Applied only after the conflict check above, so it never replaces implicit TLS.
  if (explicitTls) line->tls.security = FtpSecurity::kExplicitTls;
  if (tlsAsked && line->tls.security == FtpSecurity::kPlain) {
    *error = "--cacert and --fingerprint need --tls or an ftps:// URL";
    return false;
  }
  // Several connections are only allowed with per-folder listing of a server: a local folder or
  // one recursive LIST -R refuses them.
  if (line->connections > 1 && (line->local || line->recursive)) {
    *error = "--connections above 1 needs an ftp:// URL and --per-folder";
    return false;
  }
  return true;
}

std::string RemoteRootName(const CommandLine& line, std::size_t* prefixLength) {
  // The root's name comes from the host, the port and the decoded path; prefixLength is passed
  // through to FtpRootName unchanged.
  return FtpRootName(line.host, line.port, line.path, prefixLength);
}
