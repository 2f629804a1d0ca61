/*
 * Tests DirTree's building blocks apart from listing parsing: the sibling order AddChild keeps,
 * path lookup and creation, 64-bit totals, dates and link targets stored beside the nodes, and the
 * memory cap. Children are read back by following firstChild and nextSibling, so each check sees
 * the same linked order the reports walk. A tree must be given Init before it takes entries.
 * Without Init, lookups give null and parsed lines are dropped.
 */
#include "lister/tree/dir_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace {

// Follows the sibling chain from the first child, so the result is the exact order a report walks.
// An empty folder gives an empty vector.
std::vector<std::string> ChildNames(const DirNode* folder) {
  std::vector<std::string> names;
  for (const DirNode* child = folder->firstChild; child; child = child->nextSibling) {
    names.push_back(child->name);
  }
  return names;
}

// Only ASCII letters are folded, other bytes compare as unsigned values, and equal names keep the
// order they were added. For _x, Z, [ and z: Z and z both fold to 0x7A, above [ (0x5B) and _
// (0x5F). So [ and _x come first, then Z before z as added, and the high bytes sort after z.
TEST(AddChild, KeepsCaseInsensitiveOrderAndTheOrderOfEqualNames) {
  const struct {
    std::vector<std::string> added;
    std::vector<std::string> expected;
  } cases[] = {
      {{"b", "A", "c"}, {"A", "b", "c"}},
      {{"Readme", "README", "readme"}, {"Readme", "README", "readme"}},
      {{"Zebra", "apple"}, {"apple", "Zebra"}},
      {{"ab", "a", "abc", "A"}, {"a", "A", "ab", "abc"}},
      {{"_x", "Z", "[", "z"}, {"[", "_x", "Z", "z"}},
      {{"\xD6\xD0", "z", "\xB0\xA1"}, {"z", "\xB0\xA1", "\xD6\xD0"}},
  };
  for (const auto& c : cases) {
    DirTree tree;
    ASSERT_TRUE(tree.Init("R", 0));
    for (const std::string& name : c.added) tree.AddChild(tree.Root(), name, false, 0);
    EXPECT_EQ(ChildNames(tree.Root()), c.expected);
  }
}

// A null parent adds nothing. A file given a child is turned into a folder rather than refusing
// the child.
TEST(AddChild, NullParentAndFileParent) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  EXPECT_EQ(tree.AddChild(nullptr, "x", false, 1), nullptr);
  DirNode* file = tree.AddChild(tree.Root(), "f", false, 3);
  ASSERT_NE(tree.AddChild(file, "inside", false, 1), nullptr);
  EXPECT_TRUE(file->isFolder);
}

// A big folder filled in every kind of order comes out as a stable sort of the names by an
// independently written ASCII-folding comparison.
TEST(AddChild, BigFoldersInAnyOrderMatchAStableSort) {
  // The fixed seed makes the names repeatable. With seven possible bytes and lengths of one to
  // four, the 5000 names hold many duplicates and many equal folded names, which is what tests
  // stability.
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    std::string name;
    int length = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < length; ++k) name += "aAbB_\xC4z"[random() % 7];
    names.push_back(name);
  }
  auto folded = [](const std::string& s) {
    std::string f;
    // Adding 32 maps A..Z to a..z and leaves every other byte as it is, including 0xC4.
    for (char c : s) f += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return f;
  };
  auto less = [&](const std::string& a, const std::string& b) {
    std::string x = folded(a), y = folded(b);
    // Bytes compare as unsigned so 0xC4 sorts after z even where char is signed.
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
      return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
    });
  };
  std::vector<std::string> sorted = names;
  std::stable_sort(sorted.begin(), sorted.end(), less);
  std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());

  // The input order is random, then already sorted, then reversed. The expected order is
  // recomputed from each input, because equal names must keep their insertion order and that
  // differs across the three.
  for (const auto* order : {&names, &sorted, &reversed}) {
    DirTree tree;
    ASSERT_TRUE(tree.Init("R", 0));
    for (const std::string& name : *order) tree.AddChild(tree.Root(), name, false, 0);
    std::vector<std::string> expected = *order;
    std::stable_sort(expected.begin(), expected.end(), less);
    EXPECT_EQ(ChildNames(tree.Root()), expected);
  }
}

TEST(FindOrCreatePath, CreatesMissingFoldersAndMatchesExactNames) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  DirNode* c = tree.FindOrCreatePath("a/b/c");
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->name, "c");
  EXPECT_TRUE(c->isFolder);
  EXPECT_EQ(ChildNames(tree.Root()), std::vector<std::string>{"a"});
  EXPECT_EQ(tree.FindOrCreatePath("\\a\\\\b/c/"), c);
  EXPECT_EQ(tree.FindOrCreatePath(""), tree.Root());
  EXPECT_EQ(tree.FindOrCreatePath("/"), tree.Root());
  DirNode* upper = tree.FindOrCreatePath("A");
  EXPECT_NE(upper, tree.Root()->firstChild);
  EXPECT_EQ(ChildNames(tree.Root()), (std::vector<std::string>{"a", "A"}));

  DirNode* file = tree.AddChild(tree.Root(), "f", false, 9);
  // A path through a file turns that file into a folder, as AddChild does.
  EXPECT_EQ(tree.FindOrCreatePath("f/g")->name, std::string("g"));
  EXPECT_TRUE(file->isFolder);

  // A folder big enough to be indexed still finds every child, files included.
  DirNode* big = tree.FindOrCreatePath("big");
  // Half the children are folders and half files. The final count of 1000 shows that no lookup
  // made a duplicate of an existing child.
  for (int i = 999; i >= 0; --i)
    tree.AddChild(big, std::string("n").append(std::to_string(i)), i % 2 == 0, 0);
  for (int i = 0; i < 1000; ++i) {
    DirNode* found = tree.FindOrCreatePath(std::string("big/n").append(std::to_string(i)));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, std::string("n").append(std::to_string(i)));
  }
  EXPECT_EQ(ChildNames(big).size(), 1000u);

  // A tree that never had Init has no root: lookups return null and ParseLine drops the line
  // without making one.
  DirTree empty;
  EXPECT_EQ(empty.FindOrCreatePath("a"), nullptr);
  empty.ParseLine("-rw-r--r-- 1 u g 1 Jan 01 2004 dropped");
  EXPECT_EQ(empty.Root(), nullptr);
}

// 4294967295 + 1 = 4294967296 overflows 32 bits. The folders' own 4096 and 0 are not added, only
// files below. Root = 4294967296 + 5368709120.
TEST(ComputeTotals, SumsFilesBelowInSixtyFourBits) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  DirNode* root = tree.Root();
  DirNode* a = tree.AddChild(root, "a", true, 4096);
  tree.AddChild(a, "max32", false, 4294967295u);
  tree.AddChild(a, "one", false, 1);
  DirNode* empty = tree.AddChild(root, "empty", true, 0);
  tree.AddChild(root, "five", false, 5ull << 30);
  tree.ComputeTotals(root);
  EXPECT_EQ(tree.Total(*a), 4294967296.0);
  EXPECT_EQ(tree.Total(*empty), 0.0);
  EXPECT_EQ(tree.Total(*root), 4294967296.0 + 5368709120.0);
  // The sibling after empty is the file five, whose Total stays 0 despite its 5 GiB size.
  EXPECT_EQ(tree.Total(*empty->nextSibling), 0.0);
}

// The date is the text between the size and the name, kept as it stands, including double spaces.
// A target is kept only for an l line; a plain file's " -> " stays part of its name.
TEST(Details, DatesAndLinksAreKeptApartFromTheNodes) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  const struct {
    const char* line;
    const char* date;
    const char* link;
  } cases[] = {
      {"-rw-r--r-- 1 u g 1 Jan 01  2004 a", "Jan 01  2004", nullptr},
      {"-rw-r--r-- 1 u g 2 Jan 01  2004 b", "Jan 01  2004", nullptr},
      {"drwxr-xr-x 2 u g 4096 Mar 14 09:30 c", "Mar 14 09:30", nullptr},
      {"lrwxrwxrwx 1 u g 4 Feb 02 10:00 d -> c/x", "Feb 02 10:00", "c/x"},
      {"-rw-r--r-- 1 u g 2 Jan 01  2004 e -> not a link", "Jan 01  2004", nullptr},
  };
  // With no header every entry joins the root. The names a to e sort in the same order as the
  // cases, so the walk below lines up with them.
  for (const auto& c : cases) tree.ParseLine(c.line);
  const DirNode* node = tree.Root()->firstChild;
  for (const auto& c : cases) {
    ASSERT_NE(node, nullptr) << c.line;
    EXPECT_STREQ(tree.Date(*node), c.date) << c.line;
    if (c.link) {
      EXPECT_STREQ(tree.LinkTarget(*node), c.link) << c.line;
    } else {
      EXPECT_EQ(tree.LinkTarget(*node), nullptr) << c.line;
    }
    node = node->nextSibling;
  }
  // Equal dates are held once.
  EXPECT_EQ(tree.Date(*tree.Root()->firstChild), tree.Date(*tree.Root()->firstChild->nextSibling));
  // A file that becomes a folder keeps its date; a local link target is kept apart.
  DirNode* a = tree.Root()->firstChild;
  // Giving file a a child turns it into a folder but keeps the date parsed for it.
  DirNode* inner = tree.AddChild(a, "inner", false, 3);
  EXPECT_TRUE(a->isFolder);
  EXPECT_STREQ(tree.Date(*a), "Jan 01  2004");
  // SetDetails attaches a date and target to a node made without them and leaves its name alone.
  // The root never gets a date.
  ASSERT_TRUE(tree.SetDetails(inner, "2004-01-15 10:30", "/elsewhere"));
  EXPECT_STREQ(tree.Date(*inner), "2004-01-15 10:30");
  EXPECT_STREQ(tree.LinkTarget(*inner), "/elsewhere");
  EXPECT_STREQ(inner->name, "inner");
  EXPECT_EQ(tree.Date(*tree.Root()), nullptr);
}

// With a cap on its memory the tree stops taking entries, says so, and keeps what it holds
// whole: every later entry is refused, none is half made, and the reports still walk it.
TEST(MemoryLimit, ExhaustedTreeKeepsWhatItHoldsAndSaysSo) {
  // Three caps, so the checks hold at a different fill point each time.
  const std::size_t limits[] = {256 * 1024, 1024 * 1024, 4 * 1024 * 1024};
  for (std::size_t limit : limits) {
    DirTree tree;
    tree.SetMemoryLimit(limit);
    ASSERT_TRUE(tree.Init("R", 0));
    EXPECT_FALSE(tree.MemoryExhausted());
    std::uint64_t added = 0;
    for (int folder = 0; folder < 1000 && !tree.MemoryExhausted(); ++folder) {
      std::string header = "/f" + std::to_string(folder) + ":";
      // A blank line first, because a name: line is taken as a header only after one. Each header
      // opens a new folder holding 100 files of 7 bytes.
      tree.ParseLine("");
      tree.ParseLine(header);
      for (int file = 0; file < 100; ++file) {
        std::string line = "-rw-r--r-- 1 u g 7 Jan " + std::to_string(1 + file % 28) +
                           " 2004 report-" + std::to_string(file) + ".txt";
        // Only entries the tree accepted raise FileCount, so added counts exactly what it holds.
        std::uint64_t before = tree.FileCount();
        tree.ParseLine(line);
        added += tree.FileCount() - before;
      }
    }
    // Once exhausted, AddChild returns null. The total equals 7 bytes per counted file and the
    // walk finds that same count, so no entry was half added.
    EXPECT_TRUE(tree.MemoryExhausted()) << limit;
    EXPECT_EQ(tree.AddChild(tree.Root(), "late", false, 1), nullptr);
    tree.ComputeTotals(tree.Root());
    EXPECT_EQ(tree.Total(*tree.Root()), 7.0 * static_cast<double>(added)) << limit;
    std::uint64_t counted = 0;
    for (const DirNode* f = tree.Root()->firstChild; f; f = f->nextSibling) {
      for (const DirNode* file = f->firstChild; file; file = file->nextSibling) ++counted;
    }
    EXPECT_EQ(counted, added) << limit;
    // Each accepted file cost under 200 bytes of the cap on average: a 262144-byte cap must still
    // hold more than 1310 files.
    EXPECT_GT(added, limit / 200) << limit;
    // A new tree under the same cap starts afresh.
    ASSERT_TRUE(tree.Init("R2", 0));
    EXPECT_FALSE(tree.MemoryExhausted());
    EXPECT_NE(tree.AddChild(tree.Root(), "again", false, 1), nullptr);
  }
}

}  // namespace
