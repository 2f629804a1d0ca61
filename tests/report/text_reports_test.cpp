#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#endif

#include <functional>

#include "lister/report/delivery.h"
#include "lister/report/json_report.h"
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
  // The "@" of the password is encoded, so that the address still names the host.
  EXPECT_EQ(urls,
            "ftp://anonymous:me%40x@host/pub/a\r\n"
            "ftp://anonymous:me%40x@host/pub/b\r\n"
            "ftp://anonymous:me%40x@host/pub/a/c\r\n");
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

// Names a hostile server may send, in every text report: nothing moves the terminal, forges a
// line, breaks a column, leaves an address or runs in a browser.
TEST(HostileNames, AreWrittenSafelyInEveryReport) {
  const std::string nul("n\0l", 3);
  const struct {
    std::string name;
    const char* tree;  // the file's line in the ASCII tree report
    const char* list;  // its line in the list report
    const char* url;   // its line in the URL report
    const char* html;  // its link on the HTML page
  } cases[] = {
      {"esc\x1B[2Jbel\x07", "    esc\\x1B[2Jbel\\x07", "/\tesc\\x1B[2Jbel\\x07\t1",
       "ftp://h/p/esc%1B[2Jbel%07", "ftp://h/p/esc%1B[2Jbel%07"},
      {"a\r\nforged\tb\b", "    a\\x0D\\x0Aforged\\x09b\\x08", "/\ta\\x0D\\x0Aforged\\x09b\\x08\t1",
       "ftp://h/p/a%0D%0Aforged%09b%08", "ftp://h/p/a%0D%0Aforged%09b%08"},
      {nul, "    n\\x00l", "/\tn\\x00l\t1", "ftp://h/p/n%00l", "ftp://h/p/n%00l"},
      {"del\x7F", "    del\\x7F", "/\tdel\\x7F\t1", "ftp://h/p/del%7F", "ftp://h/p/del%7F"},
      {"100%#top?x=1", "    100%#top?x=1", "/\t100%#top?x=1\t1", "ftp://h/p/100%25%23top%3Fx=1",
       "ftp://h/p/100%25%23top%3Fx=1"},
      {"\"><script>alert(1)</script>", "    \"><script>alert(1)</script>",
       "/\t\"><script>alert(1)</script>\t1", "ftp://h/p/\"><script>alert(1)</script>",
       "ftp://h/p/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
      // Ordinary names, GBK and a backslash pass unchanged.
      {"a&b c\\d \xD6\xD0\xCE\xC4.txt", "    a&b c\\d \xD6\xD0\xCE\xC4.txt",
       "/\ta&b c\\d \xD6\xD0\xCE\xC4.txt\t1", "ftp://h/p/a&b c\\d \xD6\xD0\xCE\xC4.txt",
       "ftp://h/p/a&b c\\d \xD6\xD0\xCE\xC4.txt"},
  };
  for (const auto& c : cases) {
    DirTree tree;
    ASSERT_TRUE(tree.Init("ftp://h/p", 1));
    tree.AddChild(tree.Root(), c.name, false, 1);
    tree.ComputeTotals(tree.Root());
    TreeReportOptions plain{true, false, false};
    EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteTree(tree, plain, out, nullptr); }),
              std::string("ftp://h/p\r\n") + c.tree + "\r\n")
        << c.tree;
    EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteList(tree, true, out, nullptr); }),
              std::string(c.list) + "\r\n")
        << c.list;
    EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteUrls(tree, true, out, nullptr); }),
              std::string(c.url) + "\r\n")
        << c.url;
    EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteHtmlPage(tree, out, nullptr); }),
              std::string("<html><body>\r\n<br><a href=\"") + c.html + "\">" + c.html +
                  "</a>\r\n</body></html>\r\n")
        << c.html;
  }

  // A folder name is escaped in the folder's line and in the paths below it.
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  DirNode* folder = tree.AddChild(tree.Root(), "d\ne", true, 0);
  tree.AddChild(folder, "f", false, 2);
  tree.ComputeTotals(tree.Root());
  TreeReportOptions plain{true, false, false};
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteTree(tree, plain, out, nullptr); }),
            "R\r\n+---d\\x0Ae\r\n        f\r\n");
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteList(tree, false, out, nullptr); }),
            "d\\x0Ae\r\n");
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteList(tree, true, out, nullptr); }),
            "d\\x0Ae\tf\t2\r\n");
}

TEST(HostileNames, CredentialsAreEncodedWhereTheyWouldBreakTheAddress) {
  const struct {
    const char* user;
    const char* password;
    const char* line;
  } cases[] = {
      {"anonymous", "guest", "ftp://anonymous:guest@host/pub/a"},
      {"u@evil.example:21/", "p%w", "ftp://u%40evil.example%3A21%2F:p%25w@host/pub/a"},
      {"u\r\nDELE x", "a:b/c@d", "ftp://u%0D%0ADELE x:a%3Ab%2Fc%40d@host/pub/a"},
      {"\xD6\xD0@", "\x1B", "ftp://\xD6\xD0%40:%1B@host/pub/a"},
  };
  for (const auto& c : cases) {
    DirTree tree;
    ASSERT_TRUE(tree.Init("ftp://host/pub", 3));
    tree.AddChild(tree.Root(), "a", false, 1);
    std::string urls;
    WithCredentials(tree, c.user, c.password, [&] {
      urls = ReportBytes([&](ReportFile& out) { WriteUrls(tree, true, out, nullptr); });
    });
    EXPECT_EQ(urls, std::string(c.line) + "\r\n") << c.user;
    EXPECT_STREQ(tree.Root()->name, "ftp://host/pub");
  }
}

#ifndef _WIN32
// Runs work on a thread with a stack of 128 KB, on which a walk that recursed once per level
// would overflow long before 3,000 levels.
void OnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 128 * 1024), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(DeepTree, EveryReportAndTheTotalsWalkItWithoutRecursion) {
  constexpr std::size_t kDepth = 3000;
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  DirNode* node = tree.Root();
  for (std::size_t i = 0; i < kDepth && node; ++i) node = tree.AddChild(node, "d", true, 0);
  ASSERT_NE(node, nullptr);
  tree.AddChild(node, "f", false, 3);
  std::string report, list, urls, json;
  OnSmallStack([&] {
    tree.ComputeTotals(tree.Root());
    TreeReportOptions ascii{true, false, true};
    report = ReportBytes([&](ReportFile& out) { WriteTree(tree, ascii, out, nullptr); });
    list = ReportBytes([&](ReportFile& out) { WriteList(tree, true, out, nullptr); });
    urls = ReportBytes([&](ReportFile& out) { WriteUrls(tree, true, out, nullptr); });
    json = ReportBytes([&](ReportFile& out) { WriteJson(tree, out, nullptr); });
  });
  EXPECT_EQ(tree.Total(*tree.Root()), 3.0);
  std::size_t lines = 0;
  for (char c : report) lines += c == '\n';
  EXPECT_EQ(lines, kDepth + 2);
  EXPECT_TRUE(report.ends_with(std::string(4 * kDepth, ' ') + "f\t3 bytes\r\n"));
  std::string path = "d";
  for (std::size_t i = 1; i < kDepth; ++i) path += "/d";
  EXPECT_EQ(list, path + "\tf\t3\r\n");
  EXPECT_EQ(urls, "R/" + path + "/f\r\n");
  std::string closings;
  for (std::size_t i = 0; i <= kDepth; ++i) closings += "]}";
  EXPECT_NE(json.find("\"link\":null}" + closings + ",\n\"totals\":{\"folders\":3000,"),
            std::string::npos);
}
#endif

}  // namespace
