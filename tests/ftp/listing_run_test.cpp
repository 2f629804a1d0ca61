// A whole run (RunListing) against a scripted server sending a big recursive listing, with
// the tree's memory capped low: the run ends as listed, says clearly that memory is
// exhausted, and keeps the entries taken until then; without the cap the same run ends with
// the server's reply.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lister/ftp/listing_run.h"
#include "lister/tree/dir_tree.h"
#include "script_peer.h"
#include "test_services.h"

namespace {

std::string BigListing() {
  std::string text = "/:\r\n";
  for (int folder = 0; folder < 200; ++folder) {
    text += "\r\n/f" + std::to_string(folder) + ":\r\n";
    for (int file = 0; file < 100; ++file) {
      text += "-rw-r--r-- 1 ftp ftp 5 Jan 01  2004 report-" + std::to_string(file) + ".txt\r\n";
    }
  }
  return text;
}

void Serve(PeerSession& s, const std::string& listing) {
  s.Send("220 scripted server\r\n");
  if (!s.Expect("USER")) return;
  s.Send("331 Password.\r\n");
  if (!s.Expect("PASS")) return;
  s.Send("230 Logged in.\r\n");
  if (!s.Expect("FEAT")) return;
  s.Send("500 Unknown command.\r\n");
  if (!s.Expect("TYPE I")) return;
  s.Send("200 Binary.\r\n");
  if (!s.ServeList(listing)) return;
  if (s.Expect("QUIT")) s.Send("221 Goodbye.\r\n");
}

TEST(RunListing, SaysMemoryIsExhaustedWhenTheTreeTakesNoMore) {
  const std::string listing = BigListing();
  const struct {
    std::size_t limit;
    bool exhausted;
  } cases[] = {{256 * 1024, true}, {SIZE_MAX, false}};
  for (const auto& c : cases) {
    ScriptPeer peer([&](PeerSession& s) { Serve(s, listing); });
    TestServices services;
    DirTree tree;
    tree.SetMemoryLimit(c.limit);
    ListingRequest request;
    request.logon.host = "127.0.0.1";
    request.logon.port = peer.Port();
    request.logon.user = "anonymous";
    ListingResult result = RunListing(request, tree, services, {});
    EXPECT_EQ(result.end, ListingEnd::kListed) << c.limit;
    EXPECT_EQ(tree.MemoryExhausted(), c.exhausted) << c.limit;
    if (c.exhausted) {
      EXPECT_EQ(result.closing, "内存不足：报告只含此前列出的条目");
      EXPECT_GT(tree.FileCount(), 1000u);
      EXPECT_LT(tree.FileCount(), 20000u);
      EXPECT_EQ(tree.Total(*tree.Root()), 5.0 * static_cast<double>(tree.FileCount()));
    } else {
      EXPECT_EQ(result.closing.rfind("226", 0), 0u) << result.closing;
      EXPECT_EQ(tree.FileCount(), 20000u);
    }
  }
}

}  // namespace
