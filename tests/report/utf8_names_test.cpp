/*
 * Checks how names stored as UTF-8 bytes appear in each kind of report. AppendReadable is tested
 * directly on single names. A small tree marked as holding UTF-8 names is then passed through
 * ReportBytes to the tree, list, address, HTML and JSON writers. By default a character GBK cannot
 * hold is replaced according to the report: a question mark in text, percent-escaped UTF-8 bytes
 * in addresses, and a numeric character reference in HTML. UTF-8 output and JSON carry each name
 * as the tree holds it.
 */
#include <gtest/gtest.h>

#include <string>

#include "lister/report/json_report.h"
#include "lister/report/name_escapes.h"
#include "lister/report/readable_name.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"
#include "report_test_util.h"

namespace {

// UTF-8 of 报告 (GBK B1A8 B8E6), 说明 (GBK CBB5 C3F7) and U+1F600, which GBK cannot hold.
#define REPORT_U8 "\xE6\x8A\xA5\xE5\x91\x8A"
#define REPORT_GBK "\xB1\xA8\xB8\xE6"
#define NOTE_U8 "\xE8\xAF\xB4\xE6\x98\x8E"
#define NOTE_GBK "\xCB\xB5\xC3\xF7"
#define SMILE_U8 "\xF0\x9F\x98\x80"

TEST(AppendReadable, EachReportHasItsStandInForWhatGbkCannotHold) {
  // Each row gives the name bytes, whether the tree holds UTF-8 names, the replacement style, the
  // escaper and the exact expected bytes. The last byte of each of the first three names shows
  // that the escaper still acts on characters GBK can hold: the escape byte becomes \x1B, %
  // becomes %25 and < becomes &lt;.
  const struct {
    const char* name;
    bool utf8;
    Unmappable stand;
    NameEscape escape;
    const char* shown;
  } cases[] = {
      {REPORT_U8 SMILE_U8 "\x1B", true, Unmappable::kQuestionMark, AppendVisible,
       REPORT_GBK "?\\x1B"},
      {REPORT_U8 SMILE_U8 "%", true, Unmappable::kUtf8Percent, AppendUrlName,
       REPORT_GBK "%F0%9F%98%80%25"},
      {REPORT_U8 SMILE_U8 "<", true, Unmappable::kCharacterReference, AppendHtml,
       REPORT_GBK "&#128512;&lt;"},
      // Not UTF-8 (GBK 中文) from a UTF-8 server: its bytes, as a GBK server's.
      {"\xD6\xD0\xCE\xC4", true, Unmappable::kQuestionMark, AppendVisible, "\xD6\xD0\xCE\xC4"},
      // A GBK tree: bytes as they are, even where they would read as UTF-8.
      {REPORT_U8, false, Unmappable::kQuestionMark, AppendVisible, REPORT_U8},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendReadable(out, c.name, c.utf8, c.stand, c.escape);
    EXPECT_EQ(out, c.shown) << c.name;
  }
}

// A UTF-8 server's tree: 报告 holding 说明.txt and a file named with U+1F600, and a name
// that is not UTF-8.
class Utf8Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.Init("ftp://host", 0));
    // Marks the tree's names as UTF-8, which makes the reports convert them. The last child's
    // bytes are not valid UTF-8, so they are passed on as a GBK server's would be.
    tree.SetNamesUtf8(0);
    DirNode* folder = tree.AddChild(tree.Root(), REPORT_U8, true, 0);
    tree.AddChild(folder, NOTE_U8 ".txt", false, 3);
    tree.AddChild(folder, SMILE_U8 ".txt", false, 2);
    tree.AddChild(tree.Root(), "\xD6\xD0", false, 1);
    tree.ComputeTotals(tree.Root());
  }
  DirTree tree;
};

// The tree text prints the root's file before its folder and indents the folder's entries beneath
// it. The U+1F600 file shows as ?.txt because GBK lacks that character.
TEST_F(Utf8Tree, TextReportsShowGbkWithQuestionMarks) {
  TreeReportOptions options{true, false, false};
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteTree(tree, options, out, nullptr); }),
            "ftp://host\r\n|   \xD6\xD0\r\n+---" REPORT_GBK "\r\n        " NOTE_GBK
            ".txt\r\n        ?.txt\r\n");
  // WriteList writes the folder path, a tab, the name, a tab and the size for each file, with / as
  // the root's path.
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteList(tree, true, out, nullptr); }),
            "/\t\xD6\xD0\t1\r\n" REPORT_GBK "\t" NOTE_GBK ".txt\t3\r\n" REPORT_GBK
            "\t?.txt\t2\r\n");
}

// Addresses escape only what GBK cannot hold: GBK names stay raw GBK bytes, and U+1F600 becomes
// its four UTF-8 bytes percent-encoded. The HTML page instead puts one numeric reference in both
// the href and the link text.
TEST_F(Utf8Tree, AddressesKeepWhatGbkCannotHoldAsUtf8Escapes) {
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteUrls(tree, true, out, nullptr); }),
            "ftp://host/\xD6\xD0\r\nftp://host/" REPORT_GBK "/" NOTE_GBK
            ".txt\r\nftp://host/" REPORT_GBK "/%F0%9F%98%80.txt\r\n");
  std::string page = ReportBytes([&](ReportFile& out) { WriteHtmlPage(tree, out, nullptr); });
  EXPECT_NE(page.find("<br><a href=\"ftp://host/" REPORT_GBK
                      "/&#128512;.txt\">ftp://host/" REPORT_GBK "/&#128512;.txt</a>\r\n"),
            std::string::npos)
      << page;
}

// The fourth options field and WriteUrls' last argument select UTF-8 output. The non-UTF-8 name is
// then read as GBK and becomes three UTF-8 bytes, while every other name passes through unchanged.
TEST_F(Utf8Tree, Utf8OutputAndJsonCarryEveryNameExactly) {
  TreeReportOptions options{true, false, false, true};
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteTree(tree, options, out, nullptr); }),
            "ftp://host\r\n|   \xE4\xB8\xAD\r\n+---" REPORT_U8 "\r\n        " NOTE_U8
            ".txt\r\n        " SMILE_U8 ".txt\r\n");
  EXPECT_EQ(ReportBytes([&](ReportFile& out) { WriteUrls(tree, true, out, nullptr, true); }),
            "ftp://host/\xE4\xB8\xAD\r\nftp://host/" REPORT_U8 "/" NOTE_U8
            ".txt\r\nftp://host/" REPORT_U8 "/" SMILE_U8 ".txt\r\n");
  std::string json = ReportBytes([&](ReportFile& out) { WriteJson(tree, out, nullptr); });
  // The JSON is only searched for each quoted name, so the check holds whatever layout surrounds
  // the names. It also shows that the non-UTF-8 name is converted there too.
  for (const char* name :
       {"\"" REPORT_U8 "\"", "\"" NOTE_U8 ".txt\"", "\"" SMILE_U8 ".txt\"", "\"\xE4\xB8\xAD\""}) {
    EXPECT_NE(json.find(name), std::string::npos) << name << json;
  }
}

}  // namespace
