/*
 * Feeds raw listing lines to DirTree::ParseLine and compares the trees they build, mostly as text
 * from TreeText. Whole recorded listings in several server styles come from data files. Smaller
 * cases cover how Unix and DOS entry lines are split, when a name: line counts as a folder header,
 * and how header paths are matched against the starting folder given to Init. The last cases cover
 * headers that are refused. Lines must go in their listing order, since each header sets the
 * folder that later entries join.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tree_test_util.h"

namespace {

// Feeds a listing file line by line as the run handler does: every trailing CR and LF of a
// line removed.
void ParseListing(DirTree& tree, const std::string& listing) {
  // Splits on LF and parses the final line even without one. A listing that ends in LF yields no
  // extra empty line, because the loop stops at its size. Blank lines are kept, since they decide
  // which lines are headers.
  std::size_t at = 0;
  while (at < listing.size()) {
    std::size_t end = listing.find('\n', at);
    if (end == std::string::npos) end = listing.size();
    std::string_view line(listing.data() + at, end - at);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    tree.ParseLine(line);
    at = end + 1;
  }
}

// Each case names a .listing and a .tree data file and gives the root name and prefix length that
// Init needs to place headers.
TEST(ParseLine, ListingsOfSeveralServersGiveTheExpectedTrees) {
  const struct {
    const char* name;
    const char* rootName;
    std::size_t prefixLength;
  } cases[] = {
      // Recursive listing of the server's root with "." headers; "." and ".." entries.
      {"vsftpd_recursive", "ftp://127.0.0.1:40921", 0},
      // Headers carrying the starting folder, total lines, a 5 GiB file, a link, a trailing
      // space, a GBK name, a nameless line, a "name:" entry line, a header from elsewhere.
      {"unix_prefixed", "ftp://host/pub", 3},
      // DOS-style lines with "\" and ".\" headers.
      {"iis_dos", "ftp://iis", 0},
      // A listing whose first entry is a link is still Unix style.
      {"pyftpdlib_links", "ftp://127.0.0.1:2121/pub", 3},
  };
  for (const auto& c : cases) {
    std::string listing = ReadFileBytes(DataPath(std::string(c.name) + ".listing"));
    std::string expected = ReadFileBytes(DataPath(std::string(c.name) + ".tree"));
    ASSERT_FALSE(listing.empty()) << c.name;
    ASSERT_FALSE(expected.empty()) << c.name;
    DirTree tree;
    ASSERT_TRUE(tree.Init(c.rootName, c.prefixLength));
    ParseListing(tree, listing);
    // Totals are computed first because the default TreeText output shows sizes.
    tree.ComputeTotals(tree.Root());
    EXPECT_EQ(TreeText(tree), expected) << c.name;
  }
}

// The size is the leading digits of the fifth field, so 12abc gives 12 and none gives 0, and the
// maximum 64-bit value is accepted. Only spaces separate fields, so ftp\t7 is one field; every
// later field shifts and the name loses its first word. Leading spaces of the name are skipped and
// trailing ones kept. A missing name, .., or too few fields adds nothing.
TEST(ParseLine, EntryFieldsAndNames) {
  const struct {
    const char* line;
    const char* name;  // null: nothing added
    bool isFolder;
    std::uint64_t size;
  } unix[] = {
      {"drwxr-xr-x   2 ftp ftp 4096 Jan 01 2004 My Folder", "My Folder", true, 4096},
      {"-rw-r--r-- 1 ftp ftp 18446744073709551615 Jan 01 2004 max", "max", false,
       18446744073709551615ull},
      {"-rw-r--r-- 1 ftp ftp 12abc Jan 01 2004 digits then text", "digits then text", false, 12},
      {"-rw-r--r-- 1 ftp ftp none Jan 01 2004 no digits", "no digits", false, 0},
      {"-rw-r--r-- 1 ftp ftp\t7 Jan 01 2004 tab is not a separator", "is not a separator", false,
       0},
      {"-rw-r--r-- 1 ftp ftp 5 Jan 01 2004   lead  inner ", "lead  inner ", false, 5},
      {"-rw-r--r-- 1 ftp ftp 5 Jan 01 2004", nullptr, false, 0},
      {"-rw-r--r-- 1 ftp ftp 5 Jan 01 2004 ..", nullptr, false, 0},
      {"-rw-r--r-- 1 ftp", nullptr, false, 0},
  };
  for (const auto& c : unix) {
    DirTree tree;
    ASSERT_TRUE(tree.Init("R", 0));
    // !first sorts before every tested name, so the tested entry is always the root's second
    // child, and a null second child means nothing was added.
    tree.ParseLine("-rw-r--r-- 1 u g 0 Jan 01 2004 !first");
    tree.ParseLine(c.line);
    const DirNode* added = tree.Root()->firstChild->nextSibling;
    if (!c.name) {
      EXPECT_EQ(added, nullptr) << c.line;
      continue;
    }
    ASSERT_NE(added, nullptr) << c.line;
    EXPECT_STREQ(added->name, c.name);
    EXPECT_EQ(added->isFolder, c.isFolder) << c.line;
    EXPECT_EQ(added->size, c.size) << c.line;
  }

  // <DIR> marks a folder, otherwise the number is the size. The name is the rest of the line,
  // spaces included. The two entries sort into name order, so a b.txt comes before sub.
  DirTree dos;
  ASSERT_TRUE(dos.Init("R", 0));
  dos.ParseLine("01-15-04  10:30AM       <DIR>          sub");
  dos.ParseLine("01-15-04  10:31AM              1234 a b.txt");
  const DirNode* first = dos.Root()->firstChild;
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "a b.txt");
  EXPECT_EQ(first->size, 1234u);
  EXPECT_FALSE(first->isFolder);
  ASSERT_NE(first->nextSibling, nullptr);
  EXPECT_STREQ(first->nextSibling->name, "sub");
  EXPECT_TRUE(first->nextSibling->isFolder);
}

// The first line counts as following a blank one, so a: makes folder a. A total line keeps that
// state, so b: is also a header. c: after an entry is neither header nor entry and is dropped.
// After the blank line, Total 3 again keeps the state for /b/d:, so e goes into d under b.
TEST(ParseLine, HeadersOnlyAfterABlankLineAndTotalLinesKeepTheFlag) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  for (const char* line : {"a:", "total 64", "b:", "-rw-r--r-- 1 u g 1 Jan 01 2004 f", "c:", "",
                           "Total 3", "/b/d:", "-rw-r--r-- 1 u g 2 Jan 01 2004 e"}) {
    tree.ParseLine(line);
  }
  EXPECT_EQ(TreeText(tree, false),
            "R\n"
            "+---a\n"
            "+---b\n"
            "    |   f\n"
            "    +---d\n"
            "            e\n");
}

// The 5 given to Init is the length of pub/x, the starting folder in the root name. The header
// /pub/x: then maps to the root and pub/x/sub: to its child sub. /pub: lies outside, so its entry
// is dropped.
TEST(ParseLine, HeaderForTheStartingFolderAndFromOutsideIt) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("ftp://h/pub/x", 5));
  for (const char* line : {"/pub/x:", "-rw-r--r-- 1 u g 1 Jan 01 2004 top", "",
                           "/pub:", "-rw-r--r-- 1 u g 1 Jan 01 2004 outside", "",
                           "pub/x/sub:", "-rw-r--r-- 1 u g 1 Jan 01 2004 inner"}) {
    tree.ParseLine(line);
  }
  EXPECT_EQ(TreeText(tree, false),
            "ftp://h/pub/x\n"
            "|   top\n"
            "+---sub\n"
            "        inner\n");
}

// Listings that used to give wrong trees: a backslash in a Unix folder name, a file whose name
// ends in ":" where a header may stand, and headers whose path no LIST could name.
TEST(ParseLine, HostileHeadersAndEntriesGiveTheTrueTree) {
  // longPath is one byte over kMaxHeaderPath, so its header is refused. longestPath holds exactly
  // the maximum after its leading slash and must be accepted.
  const std::string longPath(DirTree::kMaxHeaderPath + 1, 'a');
  const std::string longestPath = "/" + std::string(DirTree::kMaxHeaderPath, 'b') + ":";
  const struct {
    const char* what;
    std::vector<std::string> lines;
    const char* tree;
    std::uint64_t refused;
  } cases[] = {
      {"a backslash is a name byte in a Unix listing",
       {"/:", "drwxr-xr-x 2 u g 4096 Jan 01 2004 back\\slash", "",
        "/back\\slash:", "-rw-r--r-- 1 u g 5 Jan 01 2004 inner"},
       "R\t(1 folders, 0 files, 0 bytes, 5 bytes in total.)\n"
       "+---back\\slash\t(0 folders, 1 files, 5 bytes, 5 bytes in total.)\n"
       "        inner\t5 bytes\n",
       0},
      {"a backslash separates in a DOS listing",
       {"01-15-04  10:30AM       <DIR>          a", "",
        "\\a\\b:", "01-15-04  10:31AM                 7 f"},
       "R\t(1 folders, 0 files, 0 bytes, 7 bytes in total.)\n"
       "+---a\t(1 folders, 0 files, 0 bytes, 7 bytes in total.)\n"
       "    +---b\t(0 folders, 1 files, 7 bytes, 7 bytes in total.)\n"
       "            f\t7 bytes\n",
       0},
      {"a DOS header before any entry",
       {".\\x\\y:", "01-15-04  10:31AM                 3 f"},
       "R\t(1 folders, 0 files, 0 bytes, 3 bytes in total.)\n"
       "+---x\t(1 folders, 0 files, 0 bytes, 3 bytes in total.)\n"
       "    +---y\t(0 folders, 1 files, 3 bytes, 3 bytes in total.)\n"
       "            f\t3 bytes\n",
       0},
      {"a file named aaa: first in a folder, no dot entries",
       {"/:", "drwxr-xr-x 2 u g 4096 Jan 01 2004 d", "",
        "/d/:", "-rw-r--r--   1 u   g   3 Jan 01 12:00 aaa:", "drwxr-xr-x 2 u g 4096 Jan 01 2004 e",
        "", "/d/e/:", "-rw-r--r-- 1 u g 4 Jan 01 2004 deep"},
       "R\t(1 folders, 0 files, 0 bytes, 7 bytes in total.)\n"
       "+---d\t(1 folders, 1 files, 3 bytes, 7 bytes in total.)\n"
       "    |   aaa:\t3 bytes\n"
       "    +---e\t(0 folders, 1 files, 4 bytes, 4 bytes in total.)\n"
       "            deep\t4 bytes\n",
       0},
      {"a DOS file named x: first",
       {"01-15-04  10:31AM                 3 x:"},
       "R\t(0 folders, 1 files, 3 bytes, 3 bytes in total.)\n"
       "    x:\t3 bytes\n",
       0},
      {"a header too long for any LIST drops its entries",
       {"/:", "-rw-r--r-- 1 u g 1 Jan 01 2004 top", "", "/" + longPath + ":",
        "-rw-r--r-- 1 u g 9 Jan 01 2004 lost", "", "/:", "-rw-r--r-- 1 u g 2 Jan 01 2004 back"},
       "R\t(0 folders, 2 files, 3 bytes, 3 bytes in total.)\n"
       "    back\t2 bytes\n"
       "    top\t1 bytes\n",
       1},
      {"a 64 KB header of single-letter folders makes no levels",
       {"/:", "",
        "/" +
            [] {
              // Builds a path of about 65536 bytes of a/ pairs, far over the limit, so it is
              // refused whole and makes no folder.
              std::string deep;
              while (deep.size() < 64 * 1024) deep += "a/";
              return deep;
            }() +
            ":",
        "-rw-r--r-- 1 u g 9 Jan 01 2004 lost"},
       "R\t(0 folders, 0 files, 0 bytes, 0 bytes in total.)\n",
       1},
  };
  // RefusedHeaders counts refused headers. After one is refused, its entries are dropped until the
  // next accepted header, as lost is while back still joins the root.
  for (const auto& c : cases) {
    DirTree tree;
    ASSERT_TRUE(tree.Init("R", 0));
    for (const std::string& line : c.lines) tree.ParseLine(line);
    tree.ComputeTotals(tree.Root());
    EXPECT_EQ(TreeText(tree), c.tree) << c.what;
    EXPECT_EQ(tree.RefusedHeaders(), c.refused) << c.what;
  }
  // The longest accepted header still makes its folder.
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  // The first line may be a header without a blank line before it, so this makes folder b... and
  // kept goes inside it.
  tree.ParseLine(longestPath);
  tree.ParseLine("-rw-r--r-- 1 u g 1 Jan 01 2004 kept");
  EXPECT_EQ(tree.RefusedHeaders(), 0u);
  ASSERT_NE(tree.Root()->firstChild, nullptr);
  EXPECT_STREQ(tree.Root()->firstChild->firstChild->name, "kept");
}

}  // namespace
