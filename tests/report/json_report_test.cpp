#include "lister/report/json_report.h"

#include <gtest/gtest.h>

#include "lister/report/gbk_text.h"
#include "lister/tree/dir_tree.h"
#include "report_test_util.h"

namespace {

TEST(GbkToUtf8, ConvertsCharactersAndKeepsInvalidBytesAsEscapes) {
  GbkOptions blank{true};
  const struct {
    std::string gbk;
    GbkOptions options;
    std::string utf8;
  } cases[] = {
      {"plain \\ text", {}, "plain \\ text"},
      {"\xD6\xD0\xCE\xC4.txt", {}, "\xE4\xB8\xAD\xE6\x96\x87.txt"},
      {"a\xFF", {}, "a\\xFF"},
      {"\x80z", {}, "\\x80z"},
      {"end\xB0", {}, "end\\xB0"},
      {"\xB0\x7F", {}, "\\xB0\x7F"},
      {"\xA9\xA6\xA3\xA0\xA9\xB8\xA9\xA4", blank,
       "\xE2\x94\x82\xE3\x80\x80\xE2\x94\x94\xE2\x94\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk, c.options), c.utf8) << c.gbk;
}

TEST(WriteJson, OneNodePerLineWithTotals) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("ftp://h/pub", 3));
  tree.ParseLine("lrwxrwxrwx 1 u g 4 Jan 01  2004 latest -> docs");
  tree.ParseLine("drwxr-xr-x 2 u g 4096 Feb 02 10:00 docs");
  tree.ParseLine("-rw-r--r-- 1 u g 5368709120 Mar 03 2005 \"q\"\t\xD6\xD0\xFF");
  tree.ParseLine("");
  tree.ParseLine("/pub/docs:");
  tree.ParseLine("-rw-r--r-- 1 u g 7 Apr 04 2006 x");
  tree.ComputeTotals(tree.Root());
  std::string json = ReportBytes([&](ReportFile& out) { WriteJson(tree, out, nullptr); });
  EXPECT_EQ(json,
            "{\"root\":{\"name\":\"ftp://h/pub\",\"type\":\"folder\",\"size\":0,\"date\":null,"
            "\"link\":null,\"total\":5368709131,\"children\":[\n"
            "{\"name\":\"\\\"q\\\"\\u0009\xE4\xB8\xAD\\\\xFF\",\"type\":\"file\","
            "\"size\":5368709120,\"date\":\"Mar 03 2005\",\"link\":null},\n"
            "{\"name\":\"docs\",\"type\":\"folder\",\"size\":4096,\"date\":\"Feb 02 10:00\","
            "\"link\":null,\"total\":7,\"children\":[\n"
            "{\"name\":\"x\",\"type\":\"file\",\"size\":7,\"date\":\"Apr 04 2006\","
            "\"link\":null}]},\n"
            "{\"name\":\"latest\",\"type\":\"file\",\"size\":4,\"date\":\"Jan 01  2004\","
            "\"link\":\"docs\"}]},\n"
            "\"totals\":{\"folders\":1,\"files\":3,\"bytes\":5368709131}}\n");
}

}  // namespace
