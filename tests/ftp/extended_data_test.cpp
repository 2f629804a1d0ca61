// EPSV replies, EPRT arguments and root names of IPv6 hosts as the engine makes them.

#include <gtest/gtest.h>

#include <string>

#include "lister/ftp/extended_data.h"
#include "lister/ftp/root_name.h"

namespace {

// A line is taken only when a group holds one delimiter three times, a port from 1 to 65535 and
// the same delimiter once more; the first group wins, so "(|||1|) later (|||2|)" gives 1, while an
// address inside, a missing or different closing delimiter or an empty port refuses it.
TEST(ExtendedPassiveReply, TakesThePortBetweenThreeDelimitersAndOne) {
  const struct {
    const char* line;
    bool taken;
    int port;
  } cases[] = {
      {"229 Entering Extended Passive Mode (|||6446|)", true, 6446},
      {"229 (!!!65535!)", true, 65535},
      {"229 ok (|||1|) later (|||2|)", true, 1},
      // A network address between the delimiters is not the form.
      {"229 (|2|::1|6446|)", false, 0},
      {"229 (|||0|)", false, 0},
      {"229 (|||65536|)", false, 0},
      {"229 (|||99999999999999999999|)", false, 0},
      {"229 (|||6446)", false, 0},
      {"229 (|||6446!)", false, 0},
      {"229 (|||)", false, 0},
      {"229 (111111|)", false, 0},
      {"229 ( 6446 )", false, 0},
      {"229 Entering Extended Passive Mode", false, 0},
      {"229 (||", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    // 7 is a sentinel: a refused line must leave the port as it was.
    std::uint16_t port = 7;
    EXPECT_EQ(ParseExtendedPassiveReply(c.line, &port), c.taken) << c.line;
    EXPECT_EQ(port, c.taken ? c.port : 7) << c.line;
  }
}

// The protocol field is 2 for both addresses with colons and 1 for the dotted one.
TEST(ExtendedPortArgument, NamesTheProtocolOfTheAddress) {
  EXPECT_EQ(ExtendedPortArgument("::1", 6447), "|2|::1|6447|");
  EXPECT_EQ(ExtendedPortArgument("2001:db8::5", 21), "|2|2001:db8::5|21|");
  EXPECT_EQ(ExtendedPortArgument("10.0.0.7", 5002), "|1|10.0.0.7|5002|");
}

// A host with colons is bracketed once, port 21 is left out, and a path loses its trailing slash
// and gains a leading one; "/" and "" add no path.
TEST(FtpRootName, BracketsAnIpv6Host) {
  std::size_t prefix = 9;
  EXPECT_EQ(FtpRootName("::1", 2121, "/pub/", &prefix), "ftp://[::1]:2121/pub");
  EXPECT_EQ(prefix, 3u);
  EXPECT_EQ(FtpRootName("[::1]", 21, "", &prefix), "ftp://[::1]");
  EXPECT_EQ(FtpRootName("2001:db8::5", 21, "/", &prefix), "ftp://[2001:db8::5]");
  EXPECT_EQ(FtpRootName("host", 21, "pub/", &prefix), "ftp://host/pub");
}

}  // namespace
