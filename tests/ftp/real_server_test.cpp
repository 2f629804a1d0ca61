// The engine against real FTP servers on loopback (vsftpd and pyftpdlib), started by
// real_servers.py, which also fetched with Python's ftplib the listing text each server
// sends. Each run must send the expected commands in order (read from the servers' own
// command logs), receive exactly the servers' listing text, and build the served tree.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ftp_test_util.h"

namespace {

using Strings = std::vector<std::string>;

// An unset variable gives an empty string, which the test reads as "not configured" and skips on.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lines are split on '\n' only. A trailing '\r' stays on the line here, unlike in LoggedCommands.
Strings ReadLines(const std::string& path) {
  Strings lines;
  std::istringstream in(ReadWhole(path));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Each byte becomes two lowercase hex digits, so "LIST /" becomes "4c495354202f". Each stored
// listing is kept under that name.
std::string Hex(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The data and listing commands a server logged after `offset` bytes of its log; PORT
// arguments, chosen at run time, are dropped.
Strings LoggedCommands(const std::string& log, std::size_t offset, bool vsftpd) {
  // The log is shared across runs, so bytes before `offset` belong to earlier cases and are cut
  // off.
  std::string text = ReadWhole(log).substr(offset);
  Strings commands;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (vsftpd) {
      // A vsftpd log line carries the command as the last quoted field, after `", "`. The command
      // is kept without its closing quote, so a line ending `", "LIST /"` gives "LIST /". Lines
      // not in this form are skipped.
      std::size_t at = line.find("FTP command: Client \"");
      if (at == std::string::npos) continue;
      std::size_t open = line.find("\", \"", at);
      if (open == std::string::npos || line.back() != '"') continue;
      line = line.substr(open + 4, line.size() - open - 5);
    }
    // The PORT address changes on every run, so only the verb is compared.
    if (line.rfind("PORT ", 0) == 0) line = "PORT";
    // Logins and other commands are dropped, so only the data setup and listing order is compared.
    if (line == "TYPE I" || line == "PASV" || line == "PORT" || line.rfind("LIST", 0) == 0) {
      commands.push_back(line);
    }
  }
  return commands;
}

struct RealCase {
  const char* name;
  bool vsftpd;
  bool localUser;
  bool passive;
  bool recursive;
};

class RealServerTest : public ::testing::TestWithParam<RealCase> {};

// A case connects, lists from the root and quits. The server's log must then show the expected
// commands, and the received listings must match what ftplib fetched. The tree built from them
// must match tree.txt.
TEST_P(RealServerTest, ListsTheServedTree) {
  const RealCase& c = GetParam();
  std::string expected = Env("SCV_FTP_EXPECTED");
  if (expected.empty()) GTEST_SKIP() << "run through real_servers.py";
  std::string user = "anonymous";
  std::string password = "guest";
  if (c.localUser) {
    user = Env("SCV_FTP_LOCAL_USER");
    password = Env("SCV_FTP_LOCAL_PASSWORD");
    if (user.empty()) GTEST_SKIP() << "no local user (not run as root)";
  }
  int port = std::atoi(Env(c.vsftpd ? "SCV_VSFTPD_PORT" : "SCV_PYFTPD_PORT").c_str());
  std::string log = Env(c.vsftpd ? "SCV_VSFTPD_LOG" : "SCV_PYFTPD_LOG");
  // The log's size before the run marks where this run's commands begin.
  std::size_t offset = ReadWhole(log).size();
  std::string folder = expected + (c.vsftpd ? "/vsftpd/" : "/pyftpd/");

  EngineRun run;
  ASSERT_TRUE(run.tree.Init("ftp://127.0.0.1", 0));
  ASSERT_TRUE(
      run.client.Logon("127.0.0.1", port, user.c_str(), password.c_str(), "", "", "", "", 0, 0))
      << run.client.Message();
  run.client.List("", run.file, c.passive, c.recursive, &run.tree);
  EXPECT_EQ(run.client.Message().substr(0, 4), "226 ");
  run.client.Quit();

  // The commands the engine must have sent, and the listings it must have received.
  std::string data = c.passive ? "PASV" : "PORT";
  // The expected commands are built in the order the engine sends them. `lists` holds only the
  // commands whose listing text the engine keeps.
  Strings commands = {"TYPE I"};
  Strings lists;
  if (c.recursive) {
    commands.insert(commands.end(), {data, "LIST -alR /"});
  }
  // A recursive walk is still tried first on pyftpdlib. Only plain "LIST /" and the per-folder
  // lists from walk_order.txt produce kept listings.
  if (!c.vsftpd) {
    // pyftpdlib refuses ls-style options: the walk falls back to plain LIST.
    commands.insert(commands.end(), {data, "LIST -al /", data, "LIST /"});
    lists.push_back("LIST /");
    for (const std::string& path : ReadLines(expected + "/walk_order.txt")) {
      commands.insert(commands.end(), {data, "LIST " + path});
      lists.push_back("LIST " + path);
    }
  } else if (c.recursive) {
    lists.push_back("LIST -alR /");
  } else {
    commands.insert(commands.end(), {data, "LIST -al /"});
    lists.push_back("LIST -al /");
    for (const std::string& path : ReadLines(expected + "/walk_order.txt")) {
      commands.insert(commands.end(), {data, "LIST -al " + path});
      lists.push_back("LIST -al " + path);
    }
  }
  EXPECT_EQ(LoggedCommands(log, offset, c.vsftpd), commands);

  Strings texts;
  for (const std::string& list : lists) texts.push_back(ReadWhole(folder + Hex(list)));
  EXPECT_EQ(run.services.transfers, texts);
  // Only a vsftpd recursive run leaves its single listing in the run's file. ParseFile then builds
  // the tree from it. Every other run must leave the file empty.
  if (c.vsftpd && c.recursive) {
    EXPECT_EQ(run.FileText(), texts[0]);
    run.ParseFile();
  } else {
    EXPECT_EQ(run.FileText(), "");
  }
  EXPECT_EQ(DescribeTree(run.tree), ReadLines(expected + "/tree.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, RealServerTest,
    ::testing::Values(RealCase{"VsftpdAnonymousPassiveFolders", true, false, true, false},
                      RealCase{"VsftpdAnonymousActiveFolders", true, false, false, false},
                      RealCase{"VsftpdAnonymousPassiveRecursive", true, false, true, true},
                      RealCase{"VsftpdAnonymousActiveRecursive", true, false, false, true},
                      RealCase{"VsftpdLocalUserPassiveFolders", true, true, true, false},
                      RealCase{"VsftpdLocalUserActiveRecursive", true, true, false, true},
                      RealCase{"PyftpdlibPassiveFolders", false, false, true, false},
                      RealCase{"PyftpdlibActiveFolders", false, false, false, false},
                      RealCase{"PyftpdlibPassiveRecursive", false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
