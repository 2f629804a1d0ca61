// Logon through every firewall type and the reply layer, as transcripts against a
// scripted peer: the replies it sends and the exact command lines it must receive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftp_test_util.h"
#include "script_peer.h"

namespace {

struct LogonCase {
  const char* name;
  // Firewall type, 0 for none; the cases use 0 to 8.
  int type;
  int serverPort;                    // the FTP server's port; its host is only named, never reached
  std::vector<std::string> replies;  // after the greeting, one per command
  // Every line the peer receives, in order, leaving out the QUIT sent by the closing Quit.
  std::vector<std::string> commands;
  bool succeeds;
  std::string message;  // Message() afterwards
};

class LogonTest : public ::testing::TestWithParam<LogonCase> {};

TEST_P(LogonTest, SendsTheTypesCommands) {
  const LogonCase& c = GetParam();
  // Sends one reply per command read, then drains until the engine closes, so a command beyond the
  // scripted replies is still recorded.
  ScriptPeer peer([&](PeerSession& s) {
    s.Send("220 ready\r\n");
    for (const std::string& reply : c.replies) {
      if (!s.ReadCommand()) return;
      s.Send(reply + "\r\n");
    }
    s.DrainUntilClosed();
  });
  EngineRun run;
  // With type 0 the peer is the server itself; otherwise the peer acts as the firewall on its own
  // port and the server is only a name and port inside the commands.
  bool direct = c.type == 0;
  bool result = run.client.Logon(direct ? "127.0.0.1" : "ftp.example.org",
                                 direct ? peer.Port() : c.serverPort, "alice", "secret", "",
                                 "127.0.0.1", "fwuser", "fwpass", direct ? 0 : peer.Port(), c.type);
  EXPECT_EQ(result, c.succeeds);
  EXPECT_EQ(run.client.Message(), c.message);
  run.client.Quit();
  std::vector<std::string> commands = peer.Commands();
  // Quit's QUIT is dropped so that each case lists only what logon sent.
  if (!commands.empty() && commands.back() == "QUIT") commands.pop_back();
  EXPECT_EQ(commands, c.commands);
}

const char* const kHost = "ftp.example.org";

// Type 1 logs on to the firewall, then sends SITE host; 2 sends user@host after the firewall
// logon; 3 sends OPEN host; 4 sends the firewall user, then the remote one; 5 adds the port only
// when not 21; 6 logs on as fwuser@host; 7 sends user@host fwuser; 8 joins user, firewall user and
// host:port, and both passwords. An empty account goes out as "ACCT ", a second 332 or a 1xx reply
// fails, and 230 to a USER skips its PASS except in type 7, where it fails.
INSTANTIATE_TEST_SUITE_P(
    Firewalls, LogonTest,
    ::testing::Values(
        LogonCase{"None_AnonymousUserOnly", 0, 21, {"230 in"}, {"USER alice"}, true, "230 in"},
        LogonCase{"None_AccountWithNothingAfterIt",
                  0,
                  21,
                  {"331 pass", "332 acct", "230 in"},
                  {"USER alice", "PASS secret", "ACCT "},
                  true,
                  "230 in"},
        LogonCase{"None_Refused",
                  0,
                  21,
                  {"331 pass", "530 Login incorrect."},
                  {"USER alice", "PASS secret"},
                  false,
                  "530 Login incorrect."},
        LogonCase{"None_AccountAskedTwice",
                  0,
                  21,
                  {"331 pass", "332 acct", "332 again"},
                  {"USER alice", "PASS secret", "ACCT "},
                  false,
                  "登陆失败"},
        LogonCase{"Site_CompletionFails",
                  1,
                  21,
                  {"331 pass", "230 fw in", "200 site done"},
                  {"USER fwuser", "PASS fwpass", std::string("SITE ") + kHost},
                  false,
                  "登陆失败"},
        LogonCase{"Site_FirewallUserEnough",
                  1,
                  21,
                  {"230 fw in", "331 site ok", "331 pass", "230 in"},
                  {"USER fwuser", std::string("SITE ") + kHost, "USER alice", "PASS secret"},
                  true,
                  "230 in"},
        LogonCase{"UserAfterLogon",
                  2,
                  21,
                  {"331 pass", "230 fw in", "331 pass", "230 in"},
                  {"USER fwuser", "PASS fwpass", std::string("USER alice@") + kHost, "PASS secret"},
                  true,
                  "230 in"},
        LogonCase{"ProxyOpen_Completion",
                  3,
                  21,
                  {"200 open", "331 pass", "230 in"},
                  {std::string("OPEN ") + kHost, "USER alice", "PASS secret"},
                  true,
                  "230 in"},
        LogonCase{"ProxyOpen_Intermediate",
                  3,
                  21,
                  {"331 open", "230 in"},
                  {std::string("OPEN ") + kHost, "USER alice"},
                  true,
                  "230 in"},
        LogonCase{"Transparent",
                  4,
                  21,
                  {"230 fw in", "331 pass", "230 in"},
                  {"USER fwuser", "USER alice", "PASS secret"},
                  true,
                  "230 in"},
        LogonCase{"UserNoLogon_OtherPort",
                  5,
                  2121,
                  {"331 pass", "230 in"},
                  {std::string("USER alice@") + kHost + ":2121", "PASS secret"},
                  true,
                  "230 in"},
        LogonCase{"FireIdAtHost",
                  6,
                  21,
                  {"331 fw pass", "230 fw in", "331 pass", "332 acct", "230 in"},
                  {std::string("USER fwuser@") + kHost, "PASS fwpass", "USER alice", "PASS secret",
                   "ACCT "},
                  true,
                  "230 in"},
        LogonCase{"RemoteAtHostFireId",
                  7,
                  21,
                  {"331 pass", "230 in"},
                  {std::string("USER alice@") + kHost + " fwuser", "PASS secret"},
                  true,
                  "230 in"},
        LogonCase{"RemoteAtHostFireId_CompletionFails",
                  7,
                  21,
                  {"230 in"},
                  {std::string("USER alice@") + kHost + " fwuser"},
                  false,
                  "登陆失败"},
        LogonCase{"RemoteAtFireAtHost_OtherPort",
                  8,
                  990,
                  {"331 pass", "230 in"},
                  {std::string("USER alice@fwuser@") + kHost + ":990", "PASS secret@fwpass"},
                  true,
                  "230 in"},
        LogonCase{"PreliminaryReplyFails", 0, 21, {"150 odd"}, {"USER alice"}, false, "150 odd"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 421 greeting fails logon with the socket text, and nothing but Quit's QUIT reaches the peer.
TEST(Logon, GreetingMustBeCompletion) {
  ScriptPeer peer([](PeerSession& s) {
    s.Send("421 Too many users\r\n");
    s.DrainUntilClosed();
  });
  EngineRun run;
  EXPECT_FALSE(run.LogonAnonymous(peer.Port()));
  EXPECT_EQ(run.client.Message(), "不能建立 socket");
  run.client.Quit();
  EXPECT_EQ(peer.Commands(), std::vector<std::string>{"QUIT"});
}

TEST(Logon, MultiLineGreetingIsReadWholeFirst) {
  ScriptPeer peer([](PeerSession& s) {
    // The greeting lasts until a line with its own code and a space; "230 inner line" and " 220
    // indented" are inner lines, so the reply ends only after the pause.
    s.Send("220-Welcome\r\n230 inner line\r\n220-still the greeting\r\n 220 indented\r\n");
    s.Pause(60);
    s.Send("220 Ready\r\n");
    // USER must follow the whole greeting; 230 to it ends logon without PASS.
    if (s.Expect("USER anonymous")) s.Send("230 in\r\n");
    s.DrainUntilClosed();
  });
  EngineRun run;
  EXPECT_TRUE(run.LogonAnonymous(peer.Port()));
  EXPECT_EQ(run.client.Message(), "230 in");
}

TEST(Logon, UnreachableTargetsGiveTheSocketText) {
  EngineRun run;
  // A firewall port of 0 (the field's default) never connects.
  EXPECT_FALSE(run.client.Logon("ftp.example.org", 21, "a", "b", "", "127.0.0.1", "f", "g", 0, 4));
  EXPECT_EQ(run.client.Message(), "不能建立 socket");
  // Both failures to connect, through a firewall type or straight to a name that cannot resolve,
  // give the same socket text.
  EXPECT_FALSE(run.client.Logon("no-such-host.invalid", 21, "a", "b", "", "", "", "", 0, 0));
  EXPECT_EQ(run.client.Message(), "不能建立 socket");
}

TEST(Logon, TypeOutOfRangeLeavesMessageAlone) {
  EngineRun run;
  // A type of 9 or -1 fails without setting Message, which stays empty on this fresh client.
  EXPECT_FALSE(run.client.Logon("127.0.0.1", 21, "a", "b", "", "", "", "", 0, 9));
  EXPECT_FALSE(run.client.Logon("127.0.0.1", 21, "a", "b", "", "", "", "", 0, -1));
  EXPECT_EQ(run.client.Message(), "");
}

TEST(Logon, InputsBeyondTheLimitsAreRefusedWithAText) {
  EngineRun run;
  // A 132-character host is refused with its own text; no peer exists yet, so nothing is reached.
  std::string host(132, 'h');
  EXPECT_FALSE(run.client.Logon(host.c_str(), 21, "a", "b", "", "", "", "", 0, 0));
  EXPECT_EQ(run.client.Message(), kTextHostTooLong);

  ScriptPeer peer([](PeerSession& s) {
    s.Send("220 ready\r\n");
    s.DrainUntilClosed();
  });
  // With 1100 characters the greeting is read but the USER line is refused, so the peer sees only
  // QUIT.
  std::string user(1100, 'u');
  EXPECT_FALSE(run.client.Logon("127.0.0.1", peer.Port(), user.c_str(), "b", "", "", "", "", 0, 0));
  EXPECT_EQ(run.client.Message(), kTextLineTooLong);
  run.client.Quit();
  EXPECT_EQ(peer.Commands(), std::vector<std::string>{"QUIT"});
}

// A field holding CR, LF or NUL would send the rest of it as a command of its own: the
// command is refused whole and nothing of it reaches the server.
TEST(Logon, LineBreaksInsideAFieldAreNeverSent) {
  const struct {
    const char* name;
    std::string user;
    std::string password;
  } cases[] = {{"cr lf in the user", "me\r\nDELE top.txt", "pw"},
               {"lf in the password", "me", std::string("pw\nSITE CHMOD 777 x")},
               {"cr alone", "me\rx", "pw"},
               {"nul in the password", "me", std::string("pw\0DELE x", 9)}};
  for (const auto& c : cases) {
    // Only USER gets a reply; any other line is read and left unanswered.
    ScriptPeer peer([](PeerSession& s) {
      s.Send("220 ready\r\n");
      std::string line;
      while (s.ReadCommand(&line)) {
        if (line.starts_with("USER")) s.Send("331 password please\r\n");
      }
    });
    EngineRun run;
    std::string user = c.user;
    // The engine takes C strings: a NUL inside is tested through the command layer itself.
    bool nul = c.password.find('\0') != std::string::npos;
    if (nul) {
      ASSERT_TRUE(run.client.ConnectServer("127.0.0.1", peer.Port())) << c.name;
      // ReadReply takes the greeting before the PASS line is tried.
      ASSERT_TRUE(run.client.ReadReply()) << c.name;
      EXPECT_FALSE(run.client.SendCommand(std::string("PASS ") + c.password)) << c.name;
    } else {
      EXPECT_FALSE(run.client.Logon("127.0.0.1", peer.Port(), user.c_str(), c.password.c_str(), "",
                                    "", "", "", 0, 0))
          << c.name;
    }
    EXPECT_EQ(run.client.Message(), kTextCommandBreak) << c.name;
    run.client.Quit();
    std::vector<std::string> sent = peer.Commands();
    std::vector<std::string> expected = {"QUIT"};
    // When the user field is clean, USER me goes out and is answered, and only the password's
    // break is refused.
    if (!nul && c.user.find_first_of("\r\n") == std::string::npos) {
      expected.insert(expected.begin(), "USER me");
    }
    EXPECT_EQ(sent, expected) << c.name;
  }
}

// Replies as the reply layer reads them, one Command per reply.
struct ReplyCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> messages;  // Message() after each reply
  // ReplyClass() after each reply, the first digit of its code in every case here.
  std::vector<int> classes;
};

class ReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTest, ReadsWholeReplies) {
  const ReplyCase& c = GetParam();
  ScriptPeer peer([&](PeerSession& s) {
    s.Send(c.bytes);
    s.DrainUntilClosed();
  });
  EngineRun run;
  // ConnectServer leaves the first reply unread: each ReadReply below takes one reply from the
  // bytes.
  ASSERT_TRUE(run.client.ConnectServer("127.0.0.1", peer.Port()));
  for (std::size_t i = 0; i < c.messages.size(); ++i) {
    EXPECT_TRUE(run.client.ReadReply());
    EXPECT_EQ(run.client.Message(), c.messages[i]);
    EXPECT_EQ(run.client.ReplyClass(), c.classes[i]);
  }
  run.client.Quit();
  EXPECT_EQ(peer.Commands(), std::vector<std::string>{"QUIT"});
}

// "200" alone is a whole reply; an empty line gives an empty message and keeps class 3; a hyphen
// after the code opens a reply that ends only at the same code with a space, passing over "226 not
// yet" and a blank line; a 20000-character line is read whole.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTest,
    ::testing::Values(
        ReplyCase{"ThreeCharacters", "200\r\n", {"200"}, {2}},
        ReplyCase{"EmptyLineKeepsClass", "331 pass\r\n\r\n", {"331 pass", ""}, {3, 3}},
        ReplyCase{
            "InnerLinesWithSameCodeAndHyphen", "211-a\r\n211-b\r\n211 end\r\n", {"211 end"}, {2}},
        ReplyCase{"InnerLinesOfOtherCodes",
                  "150-x\r\n226 not yet\r\n\r\n150 done\r\n",
                  {"150 done"},
                  {1}},
        ReplyCase{"LongLine",
                  "500 " + std::string(20000, 'z') + "\r\n200 ok\r\n",
                  {"500 " + std::string(20000, 'z'), "200 ok"},
                  {5, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reply, LineBeyondTheBoundFailsAndEndsTheConnection) {
  ScriptPeer peer([](PeerSession& s) {
    s.Send("220 ");
    // Twice kMaxReplyLine characters with no line end, after "220 ".
    s.Send(std::string(2 * LineSocket::kMaxReplyLine, 'a'));
    s.DrainUntilClosed();
  });
  EngineRun run;
  ASSERT_TRUE(run.client.ConnectServer("127.0.0.1", peer.Port()));
  EXPECT_FALSE(run.client.ReadReply());
  EXPECT_EQ(run.client.Message(), kTextReplyTooLong);
  // The connection is ended, so a later command fails too.
  EXPECT_FALSE(run.client.Command("NOOP"));
}

TEST(Reply, QuitLeavesTheNetworkText) {
  // The peer never greets; Quit still sends QUIT and leaves the network text as the message.
  ScriptPeer peer([](PeerSession& s) { s.DrainUntilClosed(); });
  EngineRun run;
  ASSERT_TRUE(run.client.ConnectServer("127.0.0.1", peer.Port()));
  run.client.Quit();
  EXPECT_EQ(run.client.Message(), "网络错误");
  EXPECT_EQ(peer.Commands(), std::vector<std::string>{"QUIT"});
}

}  // namespace

namespace {

// A firewall that reads "host:port" finds an IPv6 host's port only when the host is
// bracketed, as in URLs.
TEST(Logon, FirewallCommandsCarryAnIpv6HostInBrackets) {
  const struct {
    const char* host;
    int type;
    int port;
    std::string first;
  } cases[] = {
      {"2001:db8::5", 5, 2121, "USER alice@[2001:db8::5]:2121"},
      {"[2001:db8::5]", 5, 2121, "USER alice@[2001:db8::5]:2121"},
      {"2001:db8::5", 3, 21, "OPEN [2001:db8::5]"},
      {"ftp.example.org", 3, 2121, "OPEN ftp.example.org:2121"},
  };
  // Type 5 brackets a bare or already bracketed IPv6 host once and adds the port; type 3 brackets
  // it and leaves out port 21, while a plain name keeps ":2121".
  for (const auto& c : cases) {
    ScriptPeer peer([&](PeerSession& s) {
      s.Send("220 ready\r\n");
      // 530 to the first command ends logon, so only that first line is compared.
      if (s.ReadCommand()) s.Send("530 no\r\n");
      s.DrainUntilClosed();
    });
    EngineRun run;
    EXPECT_FALSE(run.client.Logon(c.host, c.port, "alice", "secret", "", "127.0.0.1", "fwuser",
                                  "fwpass", peer.Port(), c.type));
    run.client.Quit();
    std::vector<std::string> commands = peer.Commands();
    ASSERT_FALSE(commands.empty()) << c.host;
    EXPECT_EQ(commands.front(), c.first) << c.host;
  }
}

}  // namespace
