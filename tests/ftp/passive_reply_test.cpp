// PASV replies and reply numbers as the engine reads them.

#include <gtest/gtest.h>

#include <string>

#include "lister/ftp/ftp_numbers.h"

namespace {

struct PassiveCase {
  const char* line;
  bool taken;
  const char* address;
  int port;
};

// Each case gives a reply line, whether ParsePassiveReply takes it, and the address and port it
// must yield. The port is the fifth number times 256 plus the sixth, so 19,137 gives 4999. A run
// of seven numbers is passed over, so a later run of six is read instead. A zero port, a number
// above 255, a missing number and a non-digit all make the line refused.
TEST(PassiveReply, TakesTheFirstRunOfSixNumbersWhereverItStands) {
  const PassiveCase cases[] = {
      {"227 Entering Passive Mode (10,0,0,5,19,137)", true, "10.0.0.5", 19 * 256 + 137},
      {"227 Entering Passive Mode (127,0,0,1,195,80).", true, "127.0.0.1", 195 * 256 + 80},
      {"227 =( 192, 168,1,2, 0,21 ) then (9,9,9,9,9,9)", true, "192.168.1.2", 21},
      {"227 Entering Passive Mode 127,0,0,1,4,1", true, "127.0.0.1", 4 * 256 + 1},
      {"227 Entering Passive Mode (127,0,0,1,4,1", true, "127.0.0.1", 4 * 256 + 1},
      {"227 )127,0,0,1,4,1(", true, "127.0.0.1", 4 * 256 + 1},
      {"227 =127,0,0,1,4,1", true, "127.0.0.1", 4 * 256 + 1},
      {"227 Mode 2 of 3: 10,0,0,5,19,137 now", true, "10.0.0.5", 19 * 256 + 137},
      {"227 Entering Passive Mode", false, "", 0},
      {"227 Entering Passive Mode 127,0,0,1,0,0", false, "", 0},
      {"227 1,2,3,4,5,6,7 then (9,9,9,9,9,9)", true, "9.9.9.9", 9 * 256 + 9},
      {"227 (127,0,0,1,4)", false, "", 0},
      {"227 (127,0,0,1,4,1,7)", false, "", 0},
      {"227 (127,0,0,1,256,1)", false, "", 0},
      {"227 (127,0,0,1,-1,1)", false, "", 0},
      {"227 (127,0,,1,4,1)", false, "", 0},
      {"227 (evil.example,0,0,1,4,1)", false, "", 0},
      {"227 (127,0,0,1,0,0)", false, "", 0},
  };
  for (const PassiveCase& c : cases) {
    // The outputs are preset so that a refused line can be shown to leave both of them untouched.
    std::string address = "unchanged";
    std::uint16_t port = 7;
    EXPECT_EQ(ParsePassiveReply(c.line, &address, &port), c.taken) << c.line;
    if (c.taken) {
      EXPECT_EQ(address, c.address) << c.line;
      EXPECT_EQ(port, c.port) << c.line;
    } else {
      EXPECT_EQ(address, "unchanged") << c.line;
      EXPECT_EQ(port, 7) << c.line;
    }
  }
}

// The parser skips leading spaces, takes an optional sign and stops at the first non-digit. Text
// that starts with another character gives 0, as does empty text. The over-long run is expected to
// come back as 0xffffffff.
TEST(LenientNumber, ReadsAsRepliesAreRead) {
  const struct {
    const char* text;
    std::int64_t value;
  } cases[] = {{"227 Entering", 227},
               {"  331-", 331},
               {"+5x", 5},
               {"-12", -12},
               {"x1", 0},
               {"", 0},
               {"99999999999999", 0xffffffffLL}};
  for (const auto& c : cases) EXPECT_EQ(ReadLenientNumber(c.text), c.value) << c.text;
}

}  // namespace
