// Treevox's tree against its own memory: a generated recursive Unix listing of 1,000,000
// entries (100 areas of 1,110 projects of 8 files, with the dates and names of a real site)
// fed line by line to the parser, as the read-back of a recursive listing does. Prints the
// heap the tree holds per entry (malloc's own count, before and after), and the time of the
// parse and of the totals (run by hand, see README.md; goal at most 64 bytes per entry).

#include <malloc.h>

#include <cstdio>
#include <ctime>

#include "lister/tree/dir_tree.h"

namespace {

constexpr int kAreas = 100;
constexpr int kProjectsEach = 1110;
constexpr int kFilesEach = 8;

double Seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Hands every line of the listing to parse, in the order "ls -alR /pub" writes them.
template <typename Parse>
void FeedListing(Parse parse) {
  char text[256];
  parse("/pub:");
  parse("total 400");
  for (int a = 0; a < kAreas; ++a) {
    std::snprintf(text, sizeof text,
                  "drwxr-xr-x    2 ftp      ftp          4096 Jan 01  2004 area%03d", a);
    parse(text);
  }
  for (int a = 0; a < kAreas; ++a) {
    parse("");
    std::snprintf(text, sizeof text, "/pub/area%03d:", a);
    parse(text);
    for (int b = 0; b < kProjectsEach; ++b) {
      std::snprintf(text, sizeof text,
                    "drwxr-xr-x    2 ftp      ftp          4096 Mar 14 09:%02d Project %04d",
                    b % 60, b);
      parse(text);
    }
    for (int b = 0; b < kProjectsEach; ++b) {
      parse("");
      std::snprintf(text, sizeof text, "/pub/area%03d/Project %04d:", a, b);
      parse(text);
      for (int f = 0; f < kFilesEach; ++f) {
        std::snprintf(text, sizeof text,
                      "-rw-r--r--    1 ftp      ftp      %9d Mar %02d  2004 report-%d-%d.txt",
                      (a * 7919 + b * 104729 + f * 31) % 50000000, 1 + (b + f) % 28, b, f);
        parse(text);
      }
    }
  }
}

}  // namespace

int main() {
  std::size_t before = HeapInUse();
  double start = Seconds();
  DirTree tree;
  if (!tree.Init("ftp://bench.example/pub", 3)) return 1;
  FeedListing([&](const char* line) { tree.ParseLine(line); });
  double parsed = Seconds();
  tree.ComputeTotals(tree.Root());
  double summed = Seconds();
  std::size_t used = HeapInUse() - before;
  unsigned long long entries = tree.FolderCount() + tree.FileCount();
  std::printf("recursive listing: %llu entries (%llu folders, %llu files)\n", entries,
              static_cast<unsigned long long>(tree.FolderCount()),
              static_cast<unsigned long long>(tree.FileCount()));
  std::printf("  tree memory %.1f MB, %.1f bytes per entry (goal at most 64)\n",
              static_cast<double>(used) / 1e6,
              static_cast<double>(used) / static_cast<double>(entries));
  std::printf("  parse %.3f s, totals %.3f s\n", parsed - start, summed - parsed);
  return 0;
}
