#include <gtest/gtest.h>

#include "lister/report/delivery.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"
#include "report_test_util.h"

namespace {

// R holds the file r and the folders a (file x, folder c) and b (file y).
class ExampleTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Init("ftp://host/pub", 3));
    DirNode* root = tree.Root();
    tree.AddChild(root, "r", false, 7);
    DirNode* a = tree.AddChild(root, "a", true, 0);
    DirNode* b = tree.AddChild(root, "b", true, 0);
    tree.AddChild(a, "x", false, 1000);
    tree.AddChild(a, "c", true, 0);
    tree.AddChild(b, "y", false, 1048576);
    tree.ComputeTotals(root);
  }

  std::string Tree(bool showFiles, bool chinese, bool extended) {
    TreeReportOptions options{showFiles, chinese, extended};
    return ReportBytes([&](ReportFile& out) { WriteTree(tree, options, out, nullptr); });
  }

  DirTree tree;
};

TEST_F(ExampleTree, TreeReportInBothConnectorVariants) {
  const struct {
    bool showFiles, chinese, extended;
    std::string expected;
  } cases[] = {
      {true, false, false,
       "ftp://host/pub\r\n"
       "|   r\r\n"
       "+---a\r\n"
       "|   |   x\r\n"
       "|   +---c\r\n"
       "+---b\r\n"
       "        y\r\n"},
      {true, true, false,
       "ftp://host/pub\r\n"
       "\xA9\xA6\xA3\xA0r\r\n"
       "\xA9\xC0\xA9\xA4"
       "a\r\n"
       "\xA9\xA6\xA3\xA0\xA9\xA6\xA3\xA0x\r\n"
       "\xA9\xA6\xA3\xA0\xA9\xB8\xA9\xA4"
       "c\r\n"
       "\xA9\xB8\xA9\xA4"
       "b\r\n"
       "\xA3\xA0\xA3\xA0\xA3\xA0\xA3\xA0y\r\n"},
      {true, false, true,
       "ftp://host/pub\t(2 folders, 1 files, 7 bytes, 1.00 MB in total.)\r\n"
       "|   r\t7 bytes\r\n"
       "+---a\t(1 folders, 1 files, 0.98 KB, 0.98 KB in total.)\r\n"
       "|   |   x\t0.98 KB\r\n"
       "|   +---c\t(0 folders, 0 files, 0 bytes, 0 bytes in total.)\r\n"
       "+---b\t(0 folders, 1 files, 1.00 MB, 1.00 MB in total.)\r\n"
       "        y\t1.00 MB\r\n"},
      {false, false, false,
       "ftp://host/pub\r\n"
       "+---a\r\n"
       "|   +---c\r\n"
       "+---b\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tree(c.showFiles, c.chinese, c.extended), c.expected)
        << c.showFiles << c.chinese << c.extended;
  }
}

TEST_F(ExampleTree, AFolderFollowedOnlyByFilesTakesTheLastBranch) {
  tree.AddChild(tree.Root(), "z-file", false, 1);
  EXPECT_EQ(Tree(false, true, false),
            "ftp://host/pub\r\n"
            "\xA9\xC0\xA9\xA4"
            "a\r\n"
            "\xA9\xA6\xA3\xA0\xA9\xB8\xA9\xA4"
            "c\r\n"
            "\xA9\xB8\xA9\xA4"
            "b\r\n");
}

TEST_F(ExampleTree, ListReportsPathsBelowTheRoot) {
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteList(tree, true, out, nullptr); }),
            "/\tr\t7\r\na\tx\t1000\r\nb\ty\t1048576\r\n");
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteList(tree, false, out, nullptr); }),
            "a\r\nb\r\na/c\r\n");
}

TEST_F(ExampleTree, UrlAndHtmlReportsPutTheRootNameInFront) {
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteUrls(tree, true, out, nullptr); }),
            "ftp://host/pub/r\r\nftp://host/pub/a/x\r\nftp://host/pub/b/y\r\n");
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteUrls(tree, false, out, nullptr); }),
            "ftp://host/pub/a\r\nftp://host/pub/b\r\nftp://host/pub/a/c\r\n");
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteHtmlPage(tree, out, nullptr); }),
            "<html><body>\r\n"
            "<br><a href=\"ftp://host/pub/r\">ftp://host/pub/r</a>\r\n"
            "<br><a href=\"ftp://host/pub/a/x\">ftp://host/pub/a/x</a>\r\n"
            "<br><a href=\"ftp://host/pub/b/y\">ftp://host/pub/b/y</a>\r\n"
            "</body></html>\r\n");
}

TEST_F(ExampleTree, CredentialsGoIntoTheRootNameAndAreRemovedAfterwards) {
  std::string urls;
  WithCredentials(tree, "anonymous", "me@x", [&] {
    urls = ReportBytes([&](ReportFile& out) { WriteUrls(tree, false, out, nullptr); });
  });
  EXPECT_EQ(urls,
            "ftp://anonymous:me@x@host/pub/a\r\n"
            "ftp://anonymous:me@x@host/pub/b\r\n"
            "ftp://anonymous:me@x@host/pub/a/c\r\n");
  EXPECT_STREQ(tree.Root()->name, "ftp://host/pub");

  DirTree local;
  ASSERT_TRUE(local.Init("file://C:\\", 0));
  local.AddChild(local.Root(), "a&b c.txt", false, 1);
  std::string page;
  WithCredentials(local, "u", "p", [&] {
    page = ReportBytes([&](ReportFile& out) { WriteHtmlPage(local, out, nullptr); });
  });
  EXPECT_EQ(page,
            "<html><body>\r\n"
            "<br><a href=\"ftp://u:p@C:\\/a&b c.txt\">ftp://u:p@C:\\/a&b c.txt</a>\r\n"
            "</body></html>\r\n");
  EXPECT_STREQ(local.Root()->name, "file://C:\\");
}

TEST(EmptyRoot, GivesOneTreeLineAndNothingElse) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("ftp://h", 0));
  tree.ComputeTotals(tree.Root());
  TreeReportOptions extended{true, true, true};
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteTree(tree, extended, out, nullptr); }),
            "ftp://h\t(0 folders, 0 files, 0 bytes, 0 bytes in total.)\r\n");
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteList(tree, true, out, nullptr); }), "");
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteUrls(tree, true, out, nullptr); }), "");
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteHtmlPage(tree, out, nullptr); }),
            "<html><body>\r\n</body></html>\r\n");
}

TEST(Sizes, AboveFourGibibytesAreNeverWrappedOrNegative) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  tree.AddChild(tree.Root(), "five", false, 5ull << 30);
  tree.AddChild(tree.Root(), "top", false, 0x80000000u);
  tree.ComputeTotals(tree.Root());
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteList(tree, true, out, nullptr); }),
            "/\tfive\t5368709120\r\n/\ttop\t2147483648\r\n");
  TreeReportOptions ascii{true, false, true};
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteTree(tree, ascii, out, nullptr); }),
            "R\t(0 folders, 2 files, 7.00 GB, 7.00 GB in total.)\r\n"
            "    five\t5.00 GB\r\n"
            "    top\t2.00 GB\r\n");
}

}  // namespace
