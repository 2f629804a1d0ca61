/*
 * Tests ParseCommandLine and RemoteRootName against tables of argument lists. These cover URL
 * parts with their defaults and percent-decoding, options that flip the defaults, connection
 * counts, TLS modes with their trust settings, and lists that must be refused with an error. Parse
 * hands a vector to ParseCommandLine as argc and argv with no program name in front, so a
 * single-element list is read as the URL itself.
 */
#include "lister/cli/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Parse(std::vector<const char*> arguments, CommandLine* line, std::string* error) {
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), line, error);
}

// Without a user, the login is anonymous with an address as the password on port 21, and a user
// alone gets an empty password. The user ends at the last '@' (a@b@h gives a@b), and the password
// starts after the first ':' (p:w). Percent escapes are decoded while an invalid one such as %zz
// stays literal, and an IPv6 host loses its brackets.
TEST(ParseCommandLine, ReadsTheUrl) {
  const struct {
    const char* url;
    const char* host;
    int port;
    const char* user;
    const char* password;
    const char* path;
  } cases[] = {
      {"ftp://example.org", "example.org", 21, "anonymous", "treevox@example.com", ""},
      {"ftp://example.org:2121/pub/", "example.org", 2121, "anonymous", "treevox@example.com",
       "/pub/"},
      {"ftp://bob@h/x", "h", 21, "bob", "", "/x"},
      {"ftp://bob:p:w@h:990", "h", 990, "bob", "p:w", ""},
      {"ftp://me%40home:a%40b%zz@h/My%20Folder", "h", 21, "me@home", "a@b%zz", "/My Folder"},
      {"ftp://a@b@h/", "h", 21, "a@b", "", "/"},
      {"ftp://[::1]:2100/p", "::1", 2100, "anonymous", "treevox@example.com", "/p"},
  };
  for (const auto& c : cases) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse({c.url}, &line, &error)) << c.url << ": " << error;
    EXPECT_EQ(line.host, c.host) << c.url;
    EXPECT_EQ(line.port, c.port) << c.url;
    EXPECT_EQ(line.user, c.user) << c.url;
    EXPECT_EQ(line.password, c.password) << c.url;
    EXPECT_EQ(line.path, c.path) << c.url;
    EXPECT_FALSE(line.local);
  }
}

// Options and their values are read wherever they stand, before or after --report's value, and
// --local takes the following argument as the folder.
TEST(ParseCommandLine, OptionsTurnTheDialogDefaultsAround) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(Parse({"--active",
                     "--per-folder",
                     "--report",
                     "url",
                     "--no-extended",
                     "--no-files",
                     "--ascii",
                     "--credentials",
                     "--firewall-type",
                     "8",
                     "--firewall-host",
                     "fw",
                     "--firewall-port",
                     "2021",
                     "--firewall-user",
                     "fu",
                     "--firewall-password",
                     "fp",
                     "-o",
                     "out.txt",
                     "--utf8",
                     "--local",
                     "C:\\x"},
                    &line, &error))
      << error;
  // --active clears passive, --per-folder clears recursive and --ascii clears
  // useChineseCharacters, so each flag's name differs from the field it changes.
  EXPECT_FALSE(line.passive);
  EXPECT_FALSE(line.recursive);
  EXPECT_EQ(line.report, ReportKind::kUrl);
  EXPECT_FALSE(line.extended);
  EXPECT_FALSE(line.showFiles);
  EXPECT_FALSE(line.useChineseCharacters);
  EXPECT_TRUE(line.credentials);
  EXPECT_EQ(line.firewallType, 8);
  EXPECT_EQ(line.firewallHost, "fw");
  EXPECT_EQ(line.firewallPort, 2021);
  EXPECT_EQ(line.firewallUser, "fu");
  EXPECT_EQ(line.firewallPassword, "fp");
  EXPECT_EQ(line.outputPath, "out.txt");
  EXPECT_EQ(line.encoding, OutputEncoding::kUtf8);
  EXPECT_TRUE(line.local);
  EXPECT_EQ(line.folder, "C:\\x");

  CommandLine defaults;
  ASSERT_TRUE(Parse({"ftp://h"}, &defaults, &error));
  EXPECT_TRUE(defaults.passive);
  EXPECT_TRUE(defaults.recursive);
  EXPECT_EQ(defaults.report, ReportKind::kTree);
  EXPECT_TRUE(defaults.extended && defaults.showFiles && defaults.useChineseCharacters);
  EXPECT_FALSE(defaults.credentials);
  EXPECT_EQ(defaults.firewallType, 0);
  EXPECT_EQ(defaults.encoding, OutputEncoding::kAuto);
  EXPECT_EQ(defaults.connections, 1);
}

// --connections may come before or after the URL. A count of 1 is accepted even without
// --per-folder or with a local folder, while the refusal cases require --per-folder on an FTP URL
// for 2 and above and reject 0, 17 and -2.
TEST(ParseCommandLine, TakesConnectionsForAFolderByFolderFtpWalk) {
  struct Case {
    std::vector<const char*> arguments;
    int connections;
  };
  const Case cases[] = {
      {{"--per-folder", "--connections", "4", "ftp://h"}, 4},
      {{"ftp://h", "--connections", "16", "--per-folder"}, 16},
      {{"--connections", "1", "ftp://h"}, 1},
      {{"--connections", "1", "--local", "x"}, 1},
  };
  for (const Case& c : cases) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.arguments, &line, &error)) << error;
    EXPECT_EQ(line.connections, c.connections);
  }
}

// The last TLS case gives the same digits in lowercase without colons and expects this
// colon-separated uppercase form in tls.pin.
constexpr const char* kPin =
    "83:59:55:E6:59:9E:B2:7E:BA:96:4B:5C:02:5D:28:AB:E1:E1:84:3D:4F:07:03:25:5A:AC:44:60:73:00:F4:"
    "BC";

// The ftps scheme selects implicit TLS on port 990 unless the URL names a port, while --tls keeps
// ftp on 21 with explicit TLS.
TEST(ParseCommandLine, TakesTlsExplicitOrImplicitWithItsTrust) {
  struct Case {
    std::vector<const char*> arguments;
    FtpSecurity security;
    int port;
    const char* caFile;
    const char* pin;
  };
  const Case cases[] = {
      {{"ftp://h"}, FtpSecurity::kPlain, 21, "", ""},
      {{"--tls", "ftp://h"}, FtpSecurity::kExplicitTls, 21, "", ""},
      {{"ftps://h/pub"}, FtpSecurity::kImplicitTls, 990, "", ""},
      {{"ftps://bob:pw@h:2990"}, FtpSecurity::kImplicitTls, 2990, "", ""},
      {{"ftp://h", "--tls", "--cacert", "ca.pem"}, FtpSecurity::kExplicitTls, 21, "ca.pem", ""},
      {{"--fingerprint", kPin, "ftps://h"}, FtpSecurity::kImplicitTls, 990, "", kPin},
      {{"--fingerprint", "835955e6599eb27eba964b5c025d28abe1e1843d4f0703255aac44607300f4bc",
        "--tls", "ftp://h"},
       FtpSecurity::kExplicitTls,
       21,
       "",
       kPin},
  };
  for (const Case& c : cases) {
    CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse(c.arguments, &line, &error)) << error;
    EXPECT_EQ(line.tls.security, c.security) << c.arguments.back();
    EXPECT_EQ(line.port, c.port);
    EXPECT_EQ(line.tls.caFile, c.caFile);
    EXPECT_EQ(line.tls.pin, c.pin);
  }
}

// Each list must fail with a non-empty error. The cases include options missing their value, a
// second URL or a URL with --local, firewall type 9 and bad ports, --tls on ftps or a local
// folder, and --cacert or --fingerprint without TLS.
TEST(ParseCommandLine, RefusesBadUsage) {
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"--local"},
      {"--report", "pie", "ftp://h"},
      {"--firewall-type", "9", "ftp://h"},
      {"--firewall-port", "x", "ftp://h"},
      {"http://h/"},
      {"ftp://"},
      {"ftp://:21/"},
      {"ftp://h:0/"},
      {"ftp://h:65536/"},
      {"ftp://h:2a/"},
      {"ftp://[::1/"},
      {"ftp://h", "ftp://g"},
      {"ftp://h", "--local", "x"},
      {"--frobnicate", "ftp://h"},
      {"ftp://h", "-o"},
      {"--per-folder", "--connections", "0", "ftp://h"},
      {"--per-folder", "--connections", "17", "ftp://h"},
      {"--per-folder", "--connections", "-2", "ftp://h"},
      {"--per-folder", "ftp://h", "--connections"},
      {"--connections", "2", "ftp://h"},
      {"--per-folder", "--connections", "2", "--local", "x"},
      {"--tls", "ftps://h"},
      {"--tls", "--local", "x"},
      {"--cacert", "ca.pem", "ftp://h"},
      {"--fingerprint", kPin, "ftp://h"},
      {"--tls", "--fingerprint", "83:59", "ftp://h"},
      {"--tls", "--cacert", "", "ftp://h"},
      {"--tls", "ftp://h", "--cacert"},
      {"ftpes://h"},
  };
  for (const auto& arguments : cases) {
    CommandLine line;
    std::string error;
    EXPECT_FALSE(Parse(arguments, &line, &error)) << arguments.size();
    EXPECT_FALSE(error.empty());
  }
}

// The root drops port 21 and the path's trailing slash, and prefixLength is the path's length
// without its outer slashes ("/a/b c/" gives 5).
TEST(RemoteRootName, FormsTheRootAndThePrefixLengthAsTheDialogDoes) {
  const struct {
    int port;
    const char* path;
    const char* root;
    std::size_t prefixLength;
  } cases[] = {
      {21, "", "ftp://host", 0},
      {21, "/", "ftp://host", 0},
      {2121, "/pub/", "ftp://host:2121/pub", 3},
      {21, "/pub", "ftp://host/pub", 3},
      {21, "/a/b c/", "ftp://host/a/b c", 5},
  };
  for (const auto& c : cases) {
    CommandLine line;
    line.host = "host";
    line.port = c.port;
    line.path = c.path;
    // Starting at 99 shows that prefixLength is written even when the result is 0.
    std::size_t prefixLength = 99;
    EXPECT_EQ(RemoteRootName(line, &prefixLength), c.root) << c.path;
    EXPECT_EQ(prefixLength, c.prefixLength) << c.path;
  }
}

}  // namespace
