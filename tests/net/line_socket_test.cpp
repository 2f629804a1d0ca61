// The socket layer against a scripted peer on loopback: line reads across receives, bulk
// reads to the end of data, long lines, the ends of a connection, listening and cancel.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "lister/net/line_socket.h"
#include "lister/net/listen_socket.h"
#include "script_peer.h"
#include "test_services.h"

namespace {

// One parameter set: each piece is sent in its own receive, and lines lists every ReadReplyLine
// result in order. name becomes the test's name, so it must be a valid identifier and unique.
struct LineCase {
  const char* name;
  std::vector<std::string> pieces;  // sent one receive apart
  std::vector<std::string> lines;   // what ReadReplyLine returns, in order
};

class ReadReplyLineTest : public ::testing::TestWithParam<LineCase> {};

// The 120 ms pause keeps each piece in a separate receive. Once the script ends, the peer closes
// the connection, so one more read must fail and leave its string empty.
TEST_P(ReadReplyLineTest, ReturnsWholeLines) {
  const LineCase& c = GetParam();
  ScriptPeer peer([&](PeerSession& s) {
    for (const std::string& piece : c.pieces) {
      s.Send(piece);
      s.Pause(120);
    }
  });
  TestServices services;
  LineSocket socket(&services);
  ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port(), 0));
  for (const std::string& expected : c.lines) {
    std::string line;
    ASSERT_TRUE(socket.ReadReplyLine(&line));
    EXPECT_EQ(line, expected);
  }
  std::string rest;
  EXPECT_FALSE(socket.ReadReplyLine(&rest));
  EXPECT_EQ(rest, "");
}

// A 20481-byte line. The two-letter marker at byte 10240 makes a byte lost or doubled around that
// point break the comparison.
const std::string kLong = std::string(10240, 'x') + "yz" + std::string(10239, 'w');

// A lone CR is dropped and the byte after it stays in the line, and a bare LF ends a line, empty
// ones included. The zero-byte literal is split so that "\0" followed by "0" is not read as one
// octal escape, and the lengths 7 and 5 are given because a C string would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Pieces, ReadReplyLineTest,
    ::testing::Values(
        LineCase{"SplitLine", {"220 Hel", "lo there\r\n"}, {"220 Hello there"}},
        LineCase{"SplitCrLf", {"200 A\r", "\n200 B\r\n"}, {"200 A", "200 B"}},
        LineCase{"BareNewline", {"200 A\n\n"}, {"200 A", ""}},
        LineCase{"CrTakesFollower", {"200 A\rB200 C\r\n"}, {"200 AB", "200 C"}},
        LineCase{"LongLine", {kLong + "\r\n", "200 after\r\n"}, {kLong, "200 after"}},
        LineCase{"PieceBoundary", {std::string(10240, 'p') + "\r\n"}, {std::string(10240, 'p')}},
        LineCase{"ZeroByteKept",
                 {std::string("2\0"
                              "0 x\r\n",
                              7)},
                 {std::string("2\0"
                              "0 x",
                              5)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The payload is comma-joined numbers until it reaches at least 3 MiB, so the data spans many
// 4096-byte reads. A return of -1 marks the end of data once the peer closes.
TEST(LineSocket, ReadsEveryByteBeforeEndOfData) {
  std::string payload;
  for (int i = 0; payload.size() < 3 * 1024 * 1024; ++i) payload += std::to_string(i) + ",";
  ScriptPeer peer([&](PeerSession& s) { s.Send(payload); });
  TestServices services;
  LineSocket socket(&services);
  ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port(), 0));
  std::string received;
  char block[4096];
  int count;
  while ((count = socket.ReadBytes(block, sizeof block)) > 0) received.append(block, count);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(received.size(), payload.size());
  EXPECT_TRUE(received == payload);
  EXPECT_FALSE(socket.IsConnected());
  socket.Close();  // the thread ended by itself: nothing left to do
  EXPECT_FALSE(socket.IsConnected());
}

// 1021 bytes plus CRLF (1023) is accepted and 1022 plus CRLF (1024) refused. The peer records only
// two commands, so the refused line never reached it. Commands joins the peer thread before
// comparing.
TEST(LineSocket, SendsPostedLines) {
  ScriptPeer peer([](PeerSession& s) {
    s.ReadCommand();
    s.ReadCommand();
  });
  TestServices services;
  LineSocket socket(&services);
  ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port(), 0));
  EXPECT_TRUE(socket.SendLine("USER anonymous\r\n"));
  EXPECT_TRUE(socket.SendLine((std::string(1021, 'a') + "\r\n").c_str()));
  EXPECT_FALSE(socket.SendLine((std::string(1022, 'a') + "\r\n").c_str()));
  socket.Close();
  std::vector<std::string> expected = {"USER anonymous", std::string(1021, 'a')};
  EXPECT_EQ(peer.Commands(), expected);
}

// A 132-character host, an empty host and a name under the reserved .invalid domain must all fail
// to connect.
TEST(LineSocket, RefusesWhatItCannotReach) {
  TestServices services;
  LineSocket socket(&services);
  EXPECT_FALSE(socket.Connect(std::string(132, 'h').c_str(), 21, 0));
  EXPECT_FALSE(socket.Connect("", 21, 0));
  EXPECT_FALSE(socket.Connect("no-such-host.invalid", 21, 0));
  // A port that was just free: nobody listens there.
  std::uint16_t freePort;
  {
    // The port is taken from a listener on port 0 that closes at the end of this block.
    ListenSocket probe(&services);
    ClientSocket unused(&services);
    ASSERT_TRUE(probe.Listen(0, &unused, 0));
    freePort = probe.Port();
  }
  EXPECT_FALSE(socket.Connect("127.0.0.1", freePort, 0));
  EXPECT_FALSE(socket.IsConnected());
}

// The peer sends a line without its end, then closes. The read fails but still hands back the
// bytes it got.
TEST(LineSocket, ResetInsideALineFailsTheRead) {
  ScriptPeer peer([](PeerSession& s) {
    s.Send("220-partial line without its end");
    s.Pause(150);
  });
  TestServices services;
  LineSocket socket(&services);
  ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port(), 0));
  std::string line;
  EXPECT_FALSE(socket.ReadReplyLine(&line));
  EXPECT_EQ(line, "220-partial line without its end");
}

// Cancel is requested at 80 ms. The read must return within 200 ms after that, and pumps must have
// risen while it waited.
TEST(LineSocket, CancelEndsAWaitPromptly) {
  ScriptPeer peer([](PeerSession& s) { s.DrainUntilClosed(); });
  TestServices services;
  LineSocket socket(&services);
  ASSERT_TRUE(socket.Connect("127.0.0.1", peer.Port(), 0));
  auto start = std::chrono::steady_clock::now();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    services.RequestCancel();
  });
  std::string line;
  EXPECT_FALSE(socket.ReadReplyLine(&line));
  auto waited = std::chrono::steady_clock::now() - start;
  stopper.join();
  EXPECT_LT(waited, std::chrono::milliseconds(80 + 200));
  EXPECT_GT(services.pumps, 0);
  socket.Close();
}

// Listening on port 0 gives a nonzero port, and LocalAddress must fill the port even when its
// first argument is null.
TEST(ListenSocket, ServesOneAcceptedConnectionThroughItsDelegate) {
  TestServices services;
  LineSocket delegate(&services);
  ListenSocket listener(&services);
  ASSERT_TRUE(listener.Listen(0, &delegate, 0));
  ASSERT_NE(listener.Port(), 0);
  std::uint16_t port = 0;
  ASSERT_TRUE(listener.LocalAddress(nullptr, &port));
  EXPECT_EQ(port, listener.Port());

  std::thread client([&] {
    LineSocket sender(&services);
    ASSERT_TRUE(sender.Connect("127.0.0.1", port, 0));
    sender.SendLine("hello from the server side\r\n");
    sender.Close();
  });
  ASSERT_TRUE(listener.WaitAccepted(5000));
  std::string line;
  EXPECT_TRUE(delegate.ReadReplyLine(&line));
  EXPECT_EQ(line, "hello from the server side");
  client.join();
  listener.Close();
  delegate.Close();
}

// No client ever connects. Close must still return within 200 ms, and afterwards no accepted
// connection is reported.
TEST(ListenSocket, CloseReleasesAnIdleAcceptThread) {
  TestServices services;
  ClientSocket delegate(&services);
  ListenSocket listener(&services);
  ASSERT_TRUE(listener.Listen(0, &delegate, 0));
  auto start = std::chrono::steady_clock::now();
  listener.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_FALSE(listener.WaitAccepted(0));
}

}  // namespace
