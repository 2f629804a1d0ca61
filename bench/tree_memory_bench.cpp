// Treevox's tree against its own memory: a generated recursive Unix listing of 1,000,000
// entries (100 areas of 1,110 projects of 8 files, with the dates and names of a real site)
// fed line by line to the parser, as the read-back of a recursive listing does. Prints the
// heap the tree holds per entry (malloc's own count, before and after), and the time of the
// parse and of the totals (run by hand, see README.md; goal at most 64 bytes per entry).

#include <malloc.h>

#include <cstdio>
#include <ctime>

#include "bench/site_listing.h"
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

}  // namespace

int main() {
  std::size_t before = HeapInUse();
  double start = Seconds();
  DirTree tree;
  if (!tree.Init("ftp://bench.example/pub", 3)) return 1;
  GenerateSiteListing({kAreas, kProjectsEach, kFilesEach, true, true},
                      [&](const char* line) { tree.ParseLine(line); });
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
