#include "lister/report/size_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "lister/tree/dir_tree.h"

namespace {

TEST(FormatBytes, StepsAtPowersOfTenDividesByPowersOfTwo) {
  const struct {
    std::uint64_t count;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1000, "0.98 KB"},
      {1023, "1.00 KB"},
      {1152, "1.12 KB"},
      {1408, "1.38 KB"},
      {999999, "976.56 KB"},
      {1000000, "0.95 MB"},
      {1048576, "1.00 MB"},
      {999999999, "953.67 MB"},
      {1000000000, "0.93 GB"},
      {1073741824, "1.00 GB"},
      {1000000000000ull, "931.32 GB"},
      {4ull << 30, "4.00 GB"},
      {5ull << 40, "5120.00 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatBytes(c.count), c.text) << c.count;
}

#ifndef _WIN32
// The C library's "%.2f" is the reference for every step; Windows runtimes round ties their
// own way, which is why the formatter does not use them.
TEST(FormatBytes, RoundsLikeTheCLibrary) {
  const struct {
    std::uint64_t first, divisor;
    const char* unit;
  } steps[] = {{1000, 1024, "KB"}, {1000000, 1 << 20, "MB"}, {1000000000, 1 << 30, "GB"}};
  for (const auto& step : steps) {
    for (std::uint64_t count = step.first; count < step.first + 300000; count += 7) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.2f %s",
                    static_cast<double>(count) / static_cast<double>(step.divisor), step.unit);
      ASSERT_EQ(FormatBytes(count), expected) << count;
    }
  }
}
#endif

TEST(FormatTotal, HasATerabyteStepAndCutsFractions) {
  const struct {
    double total;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {999.9, "999 bytes"},
      {1000, "0.98 KB"},
      {999999, "976.56 KB"},
      {1000000, "0.95 MB"},
      {1000000000, "0.93 GB"},
      {999999999999.0, "931.32 GB"},
      {1000000000000.0, "0.91 TB"},
      {1099511627776.0 * 2048, "2048.00 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTotal(c.total), c.text) << c.total;
}

TEST(FolderSummary, CountsDirectChildrenAndShowsTheTotal) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("R", 0));
  EXPECT_EQ(FolderSummary(*tree.Root(), tree.Total(*tree.Root())),
            "\t(0 folders, 0 files, 0 bytes, 0 bytes in total.)");

  DirNode* sub = tree.AddChild(tree.Root(), "sub", true, 4096);
  tree.AddChild(sub, "big", false, 5000000);
  tree.ComputeTotals(tree.Root());
  EXPECT_EQ(FolderSummary(*tree.Root(), tree.Total(*tree.Root())),
            "\t(1 folders, 0 files, 0 bytes, 4.77 MB in total.)");

  DirTree gigs;
  ASSERT_TRUE(gigs.Init("G", 0));
  for (const char* name : {"a", "b", "c", "d"}) gigs.AddChild(gigs.Root(), name, false, 1u << 30);
  gigs.AddChild(gigs.Root(), "e", true, 0);
  gigs.ComputeTotals(gigs.Root());
  EXPECT_EQ(FolderSummary(*gigs.Root(), gigs.Total(*gigs.Root())),
            "\t(1 folders, 4 files, 4.00 GB, 4.00 GB in total.)");
  EXPECT_EQ(FileSizeText(*gigs.Root()->firstChild), "\t1.00 GB");
}

}  // namespace
