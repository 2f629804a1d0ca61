#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "tree_test_util.h"

namespace {

// Each entry of the root as "name|folder or file|size|date|link target".
std::vector<std::string> Entries(const DirTree& tree) {
  std::vector<std::string> out;
  for (const DirNode* n = tree.Root()->firstChild; n != nullptr; n = n->nextSibling) {
    const char* date = tree.Date(*n);
    const char* link = tree.LinkTarget(*n);
    out.push_back(std::string(n->Name()) + "|" + (n->isFolder ? "folder" : "file") + "|" +
                  std::to_string(n->size) + "|" + (date ? date : "-") + "|" + (link ? link : "-"));
  }
  return out;
}

TEST(ParseFactsLine, TakesEachFormOfLineAsItsFactsSay) {
  const struct {
    const char* line;
    std::vector<std::string> entries;
  } cases[] = {
      {"type=file;size=120;modify=20040101120000;perm=r; README",
       {"README|file|120|Jan 01  2004|-"}},
      {"type=dir;sizd=4096;modify=20040301093000; My Folder",
       {"My Folder|folder|4096|Mar 01  2004|-"}},
      // Names come whole: leading and trailing blanks, " -> " and ";" are the name's.
      {"type=file;size=3;   spaced  ", {"  spaced  |file|3|-|-"}},
      {"type=file;size=2; a -> b", {"a -> b|file|2|-|-"}},
      {"type=file;size=1; x; y=z", {"x; y=z|file|1|-|-"}},
      // Fact names and type values without case; a fraction of a second is allowed.
      {"Type=DIR;Modify=20040101000000.123; d", {"d|folder|0|Jan 01  2004|-"}},
      // A link, with its target when the facts give one.
      {"type=OS.unix=slink:/pub/v2.1;size=11; latest", {"latest -> /pub/v2.1|file|11|-|/pub/v2.1"}},
      {"type=OS.unix=symlink;size=11; latest", {"latest|file|11|-|-"}},
      // Other types are files, as a Unix LIST's devices and pipes are.
      {"type=OS.unix=chr-13/29; tty", {"tty|file|0|-|-"}},
      // The folder itself, its parent, and lines that are not entries.
      {"type=cdir;modify=20040101000000; /pub", {}},
      {"type=pdir;modify=20040101000000; ..", {}},
      {"type=file;size=1; .", {}},
      {"type=file;size=1;", {}},
      {"type=file;size=1 README", {}},
      {"size=1; README", {}},
      {" README", {}},
      {"", {}},
      {"drwxr-xr-x   2 ftp ftp 4096 Jan 01  2004 pub", {}},
      // A malformed modify fact leaves the date unknown.
      {"type=file;modify=2004; f", {"f|file|0|-|-"}},
      {"type=file;modify=20041301000000; f", {"f|file|0|-|-"}},
  };
  for (const auto& c : cases) {
    DirTree tree;
    ASSERT_TRUE(tree.Init("ftp://host", 0));
    tree.ParseFactsLine(c.line);
    EXPECT_EQ(Entries(tree), c.entries) << c.line;
  }
}

TEST(ParseFactsLine, ARecentChangeShowsItsTimeAsUnixListingsDo) {
  std::time_t now = std::time(nullptr) - 3600;
  std::tm parts{};
#ifdef _WIN32
  gmtime_s(&parts, &now);
#else
  gmtime_r(&now, &parts);
#endif
  char modify[32];
  std::strftime(modify, sizeof modify, "%Y%m%d%H%M%S", &parts);
  char shown[32];
  std::strftime(shown, sizeof shown, "%b %d %H:%M", &parts);
  DirTree tree;
  ASSERT_TRUE(tree.Init("ftp://host", 0));
  tree.ParseFactsLine(std::string("type=file;size=5;modify=") + modify + "; new.txt");
  EXPECT_EQ(Entries(tree), std::vector<std::string>{std::string("new.txt|file|5|") + shown + "|-"});
}

TEST(ParseFactsLine, EntriesGoIntoTheFolderThatTheLastHeaderNamed) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("ftp://host/pub", 3));
  tree.ParseFactsLine("type=dir; sub");
  tree.ParseLine("");
  tree.ParseLine("/pub/sub/:");
  tree.ParseFactsLine("type=file;size=7; inner.txt");
  EXPECT_EQ(TreeText(tree, false), "ftp://host/pub\n+---sub\n        inner.txt\n");
}

}  // namespace
