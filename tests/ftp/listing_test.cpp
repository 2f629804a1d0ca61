// The listing transfer as transcripts against a scripted server: the commands it must
// receive in order, the listing text that must reach the file and the view, the tree that
// results, the fallbacks for servers that differ, and cancels at each stage.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ftp_test_util.h"
#include "script_peer.h"

namespace {

using Strings = std::vector<std::string>;

// How the scripted server behaves; folders map a LIST argument to its listing, or to a
// reply line starting with a digit for a refusal.
struct ServerSetup {
  // Keys are the LIST argument after any options are cut: "/pub" for the start folder and
  // slash-ended paths for folders the walk finds; a key that is not found is answered with 550.
  std::map<std::string, std::string> folders;
  bool refuseOptions = false;    // "550" to any LIST with options, as pyftpdlib does
  bool refuseRecursion = false;  // "500" to LIST -alR
  std::string pasvReply;         // replaces the 227 reply when set
  // Serve returns right after the first listing is sent, so no later command, not even QUIT, is
  // read or recorded.
  bool closeAfterFirstList = false;
};

// Answers until QUIT or until the connection ends; unmatched commands get 502, and the two refusal
// settings are checked before the folder lookup, so they win even for a known folder.
void Serve(PeerSession& s, const ServerSetup& setup) {
  s.Send("220 scripted server\r\n");
  std::string line;
  while (s.ReadCommand(&line)) {
    if (line.rfind("USER", 0) == 0) {
      s.Send("331 Please specify the password.\r\n");
    } else if (line.rfind("PASS", 0) == 0) {
      s.Send("230 Login successful.\r\n");
    } else if (line == "TYPE I") {
      s.Send("200 Switching to Binary mode.\r\n");
    } else if (line == "PASV") {
      s.Send(setup.pasvReply.empty() ? s.PassiveReply() : setup.pasvReply);
    } else if (s.TakePort(line)) {
      s.Send("200 PORT command successful.\r\n");
    } else if (line.rfind("LIST ", 0) == 0) {
      // For "LIST -alR /" the options are cut at the first space, leaving "/", so a server that
      // ignores -R answers with the folder's flat listing.
      std::string argument = line.substr(5);
      bool options = argument.rfind("-", 0) == 0;
      bool recursive = argument.rfind("-alR ", 0) == 0;
      if (options) argument = argument.substr(argument.find(' ') + 1);
      auto found = setup.folders.find(argument);
      if (options && setup.refuseOptions) {
        s.Send("550 No such file or directory.\r\n");
      } else if (recursive && setup.refuseRecursion) {
        s.Send("500 Unknown option.\r\n");
      } else if (found == setup.folders.end()) {
        s.Send("550 Failed to open directory.\r\n");
      } else if (!found->second.empty() && found->second[0] >= '0' && found->second[0] <= '9') {
        s.Send(found->second + "\r\n");
      } else {
        s.Send("150 Here comes the directory listing.\r\n");
        s.SendData(found->second);
        s.Send("226 Directory send OK.\r\n");
        if (setup.closeAfterFirstList) return;
      }
    } else if (line == "QUIT") {
      s.Send("221 Goodbye.\r\n");
      return;
    } else {
      s.Send("502 Command not implemented.\r\n");
    }
  }
}

// Commands without the logon's, which every run shares.
Strings AfterLogon(Strings commands) {
  // USER and PASS lines are dropped wherever they occur, so the expected lists start at TYPE I.
  Strings out;
  for (const std::string& c : commands) {
    if (c.rfind("USER", 0) != 0 && c.rfind("PASS", 0) != 0) out.push_back(c);
  }
  return out;
}

// PORT lines carry a port chosen at run time: only their address part is compared.
Strings MaskPorts(Strings commands) {
  for (std::string& c : commands) {
    // The inner rfind finds the last comma and the outer one the comma before it, so "PORT
    // 127,0,0,1,4,1" becomes "PORT 127,0,0,1", cutting both port fields.
    if (c.rfind("PORT ", 0) == 0) c = c.substr(0, c.rfind(',', c.rfind(',') - 1));
  }
  return commands;
}

// The "total" line gives no entry; docs and Zeta are folders the walk must list in turn.
const std::string kPubListing =
    "total 8\r\n"
    "drwxr-xr-x 2 ftp ftp 4096 Jan 01 2004 docs\r\n"
    "-rw-r--r-- 1 ftp ftp 120 Jan 01 2004 README\r\n"
    "drwxr-xr-x 3 ftp ftp 4096 Jan 01 2004 Zeta\r\n";
const std::string kDocsListing = "-rw-r--r-- 1 ftp ftp 2048 Jan 01 2004 guide.txt\r\n";
const std::string kZetaListing =
    "drwxr-xr-x 2 ftp ftp 4096 Jan 01 2004 inner\r\n"
    "-rw-r--r-- 1 ftp ftp 7 Jan 01 2004 a b.txt\r\n";
const std::string kInnerListing = "total 0\r\n";

// Each folder's contents come right after the folder, a name with a space stays whole, and the
// empty inner listing leaves only the folder itself.
const Strings kPubTree = {"docs/", "docs/guide.txt 2048", "README 120",
                          "Zeta/", "Zeta/a b.txt 7",      "Zeta/inner/"};

ServerSetup PubServer() {
  ServerSetup setup;
  setup.folders = {{"/pub", kPubListing},
                   {"/pub/docs/", kDocsListing},
                   {"/pub/Zeta/", kZetaListing},
                   {"/pub/Zeta/inner/", kInnerListing}};
  return setup;
}

class FolderWalkTest : public ::testing::TestWithParam<bool> {};

// Runs once in passive and once in active mode; the transcript, the tree, the blocks given to the
// view and the first steps of the log must all match.
TEST_P(FolderWalkTest, ListsEveryFolderDepthFirst) {
  bool passive = GetParam();
  ServerSetup setup = PubServer();
  ScriptPeer peer([&](PeerSession& s) { Serve(s, setup); });
  EngineRun run;
  ASSERT_TRUE(run.tree.Init("ftp://127.0.0.1/pub", 3));
  ASSERT_TRUE(run.LogonAnonymous(peer.Port()));
  // After the path come the listing file, passive mode and recursion, here off, so the engine
  // lists each folder it finds on its own data connection.
  run.client.List("/pub", run.file, passive, false, &run.tree);
  EXPECT_EQ(run.client.Message(), "226 Directory send OK.");
  run.client.Quit();

  std::string data = passive ? "PASV" : "PORT 127,0,0,1";
  Strings expected = {"TYPE I",
                      data,
                      "LIST -al /pub",
                      data,
                      "LIST -al /pub/docs/",
                      data,
                      "LIST -al /pub/Zeta/",
                      data,
                      "LIST -al /pub/Zeta/inner/",
                      "QUIT"};
  EXPECT_EQ(MaskPorts(AfterLogon(peer.Commands())), expected);
  EXPECT_EQ(DescribeTree(run.tree), kPubTree);
  EXPECT_EQ(run.services.transfers,
            (Strings{kPubListing, kDocsListing, kZetaListing, kInnerListing}));
  // The view keeps only the latest block, so after the walk it holds the inner folder's listing.
  EXPECT_EQ(run.services.view, kInnerListing);  // the last block received
  EXPECT_EQ(run.FileText(), "");                // emptied after each folder
  std::string steps = passive
                          ? "\r\nPASV...\r\nSending LIST command to the host..."
                            "\r\nConnecting to data channel...\r\nWaiting for response..."
                          : "\r\nCreating listen socket...\r\nSending PORT command to the host..."
                            "\r\nSending LIST command to the host...\r\nWaiting for response...";
  // The log opens with "\r\nTYPE I...", 11 characters: 2 for the line break, 6 for the command and
  // 3 for the dots; the mode's steps must follow straight after.
  EXPECT_EQ(run.services.log.substr(0, 11 + steps.size()), "\r\nTYPE I..." + steps);
}

INSTANTIATE_TEST_SUITE_P(Modes, FolderWalkTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

struct FallbackCase {
  const char* name;
  ServerSetup setup;
  bool recursive;
  Strings commands;  // after the logon
  Strings tree;
  std::string progress;  // a line the log must hold ("" for none)
};

class FallbackTest : public ::testing::TestWithParam<FallbackCase> {};

// Each case lists from the root in passive mode and checks the commands after logon, the tree and,
// when given, one line of the log.
TEST_P(FallbackTest, ListsWhatTheServerAllows) {
  const FallbackCase& c = GetParam();
  ScriptPeer peer([&](PeerSession& s) { Serve(s, c.setup); });
  EngineRun run;
  ASSERT_TRUE(run.tree.Init("ftp://127.0.0.1", 0));
  ASSERT_TRUE(run.LogonAnonymous(peer.Port()));
  // An empty start path is sent as "/", as each case's expected commands show.
  run.client.List("", run.file, true, c.recursive, &run.tree);
  run.client.Quit();
  // In recursive cases the file is parsed as the run handler does, since a recursive listing stays
  // in the file for that parse.
  if (c.recursive) run.ParseFile();
  EXPECT_EQ(AfterLogon(peer.Commands()), c.commands);
  EXPECT_EQ(DescribeTree(run.tree), c.tree);
  if (!c.progress.empty()) {
    EXPECT_NE(run.services.log.find(c.progress), std::string::npos);
  }
}

// "." and ".." must not become folders: the expected tree holds only a and b.
const std::string kRootListing =
    "drwxr-xr-x 2 ftp ftp 4096 Jan 01 2004 .\r\n"
    "drwxr-xr-x 2 ftp ftp 4096 Jan 01 2004 ..\r\n"
    "drwxr-xr-x 2 ftp ftp 4096 Jan 01 2004 a\r\n"
    "drwxr-xr-x 2 ftp ftp 4096 Jan 01 2004 b\r\n";
const std::string kBListing = "-rw-r--r-- 1 ftp ftp 5 Jan 01 2004 in-b\r\n";

ServerSetup TwoFolders() {
  ServerSetup setup;
  // "/a/" gets 550 with options and without, because the key is looked up after the options are
  // cut.
  setup.folders = {{"/", kRootListing}, {"/a/", "550 Permission denied."}, {"/b/", kBListing}};
  return setup;
}

ServerSetup RefusingOptions() {
  ServerSetup setup = TwoFolders();
  setup.refuseOptions = true;
  // Every LIST with options now gets 550, while a plain LIST of "/a/" lists an empty folder.
  setup.folders["/a/"] = "total 0\r\n";
  return setup;
}

// Answers LIST -alR with the folder's own listing, as a server that ignores -R does.
ServerSetup IgnoringRecursion() {
  ServerSetup setup = TwoFolders();
  // "/a/" lists as empty, so the walk that follows the flat -alR answer can go through both
  // folders.
  setup.folders["/a/"] = "total 0\r\n";
  return setup;
}

ServerSetup RefusingRecursion() {
  ServerSetup setup = IgnoringRecursion();
  // -alR gets 500 before any lookup, while -al still works for every folder.
  setup.refuseRecursion = true;
  return setup;
}

ServerSetup Recursive() {
  ServerSetup setup;
  // One text for the whole tree: a "/:" heading with the root listing, then a blank line and a
  // heading per folder, as a server that honours -R sends it.
  setup.folders = {
      {"/", "/:\r\n" + kRootListing + "\r\n/a:\r\ntotal 0\r\n\r\n/b:\r\n" + kBListing}};
  return setup;
}

ServerSetup NoParentheses() {
  ServerSetup setup = TwoFolders();
  // The fixed reply names a port of 4*256+1 = 1025 rather than the peer's own PassiveReply; the
  // case expects LIST to follow it and the tree to stay empty.
  setup.pasvReply = "227 Entering Passive Mode 127,0,0,1,4,1\r\n";
  return setup;
}

ServerSetup ClosingEarly() {
  ServerSetup setup = TwoFolders();
  // The peer ends the session after the root listing, so the walk goes no further and QUIT never
  // reaches the transcript.
  setup.closeAfterFirstList = true;
  return setup;
}

const Strings kTwoFolderTree = {"a/", "b/", "b/in-b 5"};

// A 550 to "LIST -al /a/" is retried once as plain LIST for that folder only, and /b/ goes back to
// -al; when options are refused, the first refusal switches every later folder to plain LIST; an
// ignored -R walks only the subfolders, while a refused -R lists the root again with -al.
INSTANTIATE_TEST_SUITE_P(
    Servers, FallbackTest,
    ::testing::Values(FallbackCase{"RefusedFolderKeepsTheWalkGoing",
                                   TwoFolders(),
                                   false,
                                   {"TYPE I", "PASV", "LIST -al /", "PASV", "LIST -al /a/", "PASV",
                                    "LIST /a/", "PASV", "LIST -al /b/", "QUIT"},
                                   kTwoFolderTree,
                                   "\r\nResponse failed."},
                      FallbackCase{"OptionsRefusedUsePlainList",
                                   RefusingOptions(),
                                   false,
                                   {"TYPE I", "PASV", "LIST -al /", "PASV", "LIST /", "PASV",
                                    "LIST /a/", "PASV", "LIST /b/", "QUIT"},
                                   kTwoFolderTree,
                                   "\r\nLIST with options refused, retrying with plain LIST..."},
                      FallbackCase{"RecursiveListingStaysInTheFile",
                                   Recursive(),
                                   true,
                                   {"TYPE I", "PASV", "LIST -alR /", "QUIT"},
                                   kTwoFolderTree,
                                   ""},
                      FallbackCase{"IgnoredRecursionWalksTheFolders",
                                   IgnoringRecursion(),
                                   true,
                                   {"TYPE I", "PASV", "LIST -alR /", "PASV", "LIST -al /a/", "PASV",
                                    "LIST -al /b/", "QUIT"},
                                   kTwoFolderTree,
                                   "\r\nServer ignored -R, listing folder by folder..."},
                      FallbackCase{"RefusedRecursionWalksTheFolders",
                                   RefusingRecursion(),
                                   true,
                                   {"TYPE I", "PASV", "LIST -alR /", "PASV", "LIST -al /", "PASV",
                                    "LIST -al /a/", "PASV", "LIST -al /b/", "QUIT"},
                                   kTwoFolderTree,
                                   "\r\nRecursive LIST refused, listing folder by folder..."},
                      FallbackCase{"PassiveReplyWithoutParenthesesIsTaken",
                                   NoParentheses(),
                                   false,
                                   {"TYPE I", "PASV", "LIST -al /", "QUIT"},
                                   {},
                                   ""},
                      FallbackCase{"PeerClosingAfterSendingLeavesWhatArrived",
                                   ClosingEarly(),
                                   false,
                                   {"TYPE I", "PASV", "LIST -al /"},
                                   {"a/", "b/"},
                                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The file must hold the server's text byte for byte, CRLFs included, here in active mode.
TEST(Listing, RecursiveFileHoldsExactlyTheServersText) {
  ServerSetup setup = Recursive();
  ScriptPeer peer([&](PeerSession& s) { Serve(s, setup); });
  EngineRun run;
  ASSERT_TRUE(run.tree.Init("ftp://127.0.0.1", 0));
  ASSERT_TRUE(run.LogonAnonymous(peer.Port()));
  run.client.List("", run.file, false, true, &run.tree);
  run.client.Quit();
  EXPECT_EQ(run.FileText(), setup.folders["/"]);
}

TEST(Listing, PathsBeyondOneCommandLineAreLeftOut) {
  // "/" plus 1015 characters plus "/" makes a 1017-character path; the folder stays in the tree
  // but is never listed, and Message names that path after kTextPathTooLong.
  std::string longName(1015, 'n');
  ServerSetup setup;
  setup.folders = {{"/", "drwxr-xr-x 2 ftp ftp 4096 Jan 01 2004 " + longName + "\r\n"}};
  ScriptPeer peer([&](PeerSession& s) { Serve(s, setup); });
  EngineRun run;
  ASSERT_TRUE(run.tree.Init("ftp://127.0.0.1", 0));
  ASSERT_TRUE(run.LogonAnonymous(peer.Port()));
  run.client.List("", run.file, true, false, &run.tree);
  EXPECT_EQ(run.client.Message(), kTextPathTooLong + ("/" + longName + "/"));
  run.client.Quit();
  EXPECT_EQ(AfterLogon(peer.Commands()), (Strings{"TYPE I", "PASV", "LIST -al /", "QUIT"}));
  EXPECT_EQ(DescribeTree(run.tree), Strings{longName + "/"});

  ScriptPeer second([&](PeerSession& s) { Serve(s, setup); });
  EngineRun start;
  ASSERT_TRUE(start.tree.Init("ftp://127.0.0.1", 0));
  ASSERT_TRUE(start.LogonAnonymous(second.Port()));
  start.client.List(("/" + std::string(1020, 'p')).c_str(), start.file, true, false, &start.tree);
  EXPECT_EQ(start.client.Message().rfind(kTextPathTooLong, 0), 0u);
  start.client.Quit();
  EXPECT_EQ(AfterLogon(second.Commands()), (Strings{"TYPE I", "QUIT"}));
}

// Cancels: the peer stops answering at a chosen point; the test raises the cancel once
// it has, and the engine must be back within 200 ms.
enum class Stall { kGreeting, kPassive, kTransfer };

class CancelTest : public ::testing::TestWithParam<Stall> {};

// Each stage leaves the engine blocked on the peer; the time from RequestCancel to the engine's
// return must stay under 200 ms.
TEST_P(CancelTest, EndsTheStepPromptly) {
  Stall stall = GetParam();
  std::atomic<bool> stalled{false};
  ScriptPeer peer([&](PeerSession& s) {
    // No greeting is ever sent, so Logon stays waiting for it.
    if (stall == Stall::kGreeting) {
      stalled = true;
      s.DrainUntilClosed();
      return;
    }
    s.Send("220 ready\r\n");
    std::string line;
    while (s.ReadCommand(&line)) {
      if (line.rfind("USER", 0) == 0) {
        // 230 straight after USER ends logon without PASS.
        s.Send("230 in\r\n");
      } else if (line == "TYPE I") {
        s.Send("200 ok\r\n");
      } else if (line == "PASV" && stall == Stall::kPassive) {
        stalled = true;
      } else if (line == "PASV") {
        s.Send(s.PassiveReply());
      } else if (line.rfind("LIST", 0) == 0) {
        s.Send("150 Here it comes\r\n");
        std::uintptr_t data = s.OpenData();
        // A partial line with no line end, then silence with the data connection held open, so the
        // engine is inside the transfer when the cancel comes.
        s.SendOn(data, "drwxr-xr-x 2 ftp ftp 4096 Jan 01 2004 part");
        stalled = true;
        s.DrainUntilClosed();
        s.CloseData(data);
        return;
      }
    }
  });
  EngineRun run;
  ASSERT_TRUE(run.tree.Init("ftp://127.0.0.1", 0));
  std::chrono::steady_clock::time_point cancelled;
  std::thread canceller([&] {
    while (!stalled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancelled = std::chrono::steady_clock::now();
    run.services.RequestCancel();
  });
  bool logged = run.LogonAnonymous(peer.Port());
  // Logon and List block this thread until the cancel ends them.
  if (logged) run.client.List("", run.file, true, false, &run.tree);
  auto returned = std::chrono::steady_clock::now();
  canceller.join();
  // Only a stall at the greeting makes Logon fail; the other stages get through logon and stall in
  // List.
  EXPECT_EQ(logged, stall != Stall::kGreeting);
  EXPECT_LT(returned - cancelled, std::chrono::milliseconds(200));
  run.client.Quit();
}

std::string StallName(const ::testing::TestParamInfo<Stall>& info) {
  switch (info.param) {
    case Stall::kGreeting:
      return "DuringLogon";
    case Stall::kPassive:
      return "DuringPassive";
    case Stall::kTransfer:
      return "DuringTransfer";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(Stages, CancelTest,
                         ::testing::Values(Stall::kGreeting, Stall::kPassive, Stall::kTransfer),
                         StallName);

}  // namespace
