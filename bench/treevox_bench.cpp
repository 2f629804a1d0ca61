// Treevox's tree and reports against peer tools (run by hand, see README.md):
//  1. a generated 1,000,000-line recursive Unix listing of 100,000 folders parsed into the
//     tree and written as the extended tree report, in MB/s of listing text, beside awk
//     summing the size column of the same file;
//  2. one folder of 300,000 entries filled in reverse name order against the same names in
//     order, to show that insertion does not grow with the square of the folder;
//  3. treevox --local FOLDER (scan and tree report) against tree -a -s --du FOLDER, wall
//     time and peak memory of each (FOLDER: the first argument, default /usr).

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "bench/site_listing.h"
#include "lister/base/temp_file.h"
#include "lister/ftp/listing_file.h"
#include "lister/report/report_file.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"

namespace {

constexpr int kTopFolders = 100;
constexpr int kFoldersEach = 999;  // 100 + 100 * 999 = 100,000 folders
constexpr int kFilesEach = 7;      // 7 files in each of the 99,900 inner folders
constexpr int kBigFolder = 300000;
constexpr const char* kListingPath = "/tmp/treevox_bench.listing";

double Seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Writes the listing as "ls -alR /pub" would and returns its size and line count.
bool WriteListing(long long* bytes, long long* lines) {
  std::FILE* file = std::fopen(kListingPath, "wb");
  if (!file) return false;
  *lines = 0;
  auto line = [&](const char* text) {
    std::fputs(text, file);
    std::fputs("\r\n", file);
    ++*lines;
  };
  GenerateSiteListing({kTopFolders, kFoldersEach, kFilesEach, false, false}, line);
  *bytes = std::ftell(file);
  return std::fclose(file) == 0;
}

void ParseAndReport(long long bytes, long long lines) {
  std::clock_t cpuStart = std::clock();
  double start = Seconds();
  DirTree tree;
  std::FILE* listing = std::fopen(kListingPath, "rb");
  if (!listing || !tree.Init("ftp://bench.example/pub", 3)) return;
  ForEachListingLine(listing, [&](std::string_view piece) { tree.ParseLine(piece); });
  std::fclose(listing);
  double parsed = Seconds();
  tree.ComputeTotals(tree.Root());
  TempFile report;
  if (!report.Create()) return;
  ReportFile out(report.File());
  WriteTree(tree, TreeReportOptions{true, true, true}, out, nullptr);
  std::fflush(report.File());
  double done = Seconds();
  double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;

  double awkStart = Seconds();
  std::string awk = std::string("awk '{s+=$5} END {print s > \"/dev/null\"}' ") + kListingPath;
  if (std::system(awk.c_str()) != 0) std::printf("awk failed\n");
  double awkTime = Seconds() - awkStart;

  double megabytes = static_cast<double>(bytes) / 1e6;
  std::printf("listing: %lld lines, %.1f MB, %llu folders, %llu files\n", lines, megabytes,
              static_cast<unsigned long long>(tree.FolderCount()),
              static_cast<unsigned long long>(tree.FileCount()));
  std::printf("  parse %.3f s, totals + tree report (%.1f MB) %.3f s\n", parsed - start,
              static_cast<double>(out.Written()) / 1e6, done - parsed);
  std::printf("  treevox parse + report: %.1f MB/s of listing (goal 50); on CPU time %.1f MB/s\n",
              megabytes / (done - start), megabytes / cpu);
  std::printf("  awk summing column 5:   %.1f MB/s; ratio treevox/awk time %.2f\n",
              megabytes / awkTime, (done - start) / awkTime);
}

void BigFolder() {
  std::string name;
  double times[2];
  for (int reversed = 0; reversed < 2; ++reversed) {
    DirTree tree;
    if (!tree.Init("R", 0)) return;
    double start = Seconds();
    for (int i = 0; i < kBigFolder; ++i) {
      int n = reversed ? kBigFolder - 1 - i : i;
      char text[32];
      std::snprintf(text, sizeof text, "entry%07d", n);
      tree.AddChild(tree.Root(), text, n % 10 == 0, 1);
    }
    for (int i = 0; i < kBigFolder; i += 10) {
      char text[32];
      std::snprintf(text, sizeof text, "entry%07d", i);
      tree.FindOrCreatePath(text);
    }
    times[reversed] = Seconds() - start;
  }
  std::printf(
      "one folder of %d entries plus %d path lookups: in order %.3f s, reversed %.3f s "
      "(ratio %.2f)\n",
      kBigFolder, kBigFolder / 10, times[0], times[1], times[1] / times[0]);
}

// Wall seconds and peak resident kilobytes of a shell command, through /usr/bin/time.
bool Measure(const std::string& command, double* seconds, long* kilobytes) {
  std::string timed = "/usr/bin/time -f '%e %M' -o /tmp/treevox_bench.time sh -c '" + command +
                      "' > /dev/null 2>&1";
  if (std::system(timed.c_str()) != 0) return false;
  std::FILE* file = std::fopen("/tmp/treevox_bench.time", "r");
  if (!file) return false;
  bool read = std::fscanf(file, "%lf %ld", seconds, kilobytes) == 2;
  std::fclose(file);
  return read;
}

void LocalScan(const char* folder) {
  std::string ours = std::string(TREEVOX_PATH) + " --local " + folder + " -o /dev/null";
  std::string peer = std::string("tree -a -s --du ") + folder;
  double ourTime = 0, peerTime = 0;
  long ourMemory = 0, peerMemory = 0;
  // Once each beforehand, so that both find the folder in the page cache.
  Measure(ours, &ourTime, &ourMemory);
  Measure(peer, &peerTime, &peerMemory);
  if (!Measure(ours, &ourTime, &ourMemory) || !Measure(peer, &peerTime, &peerMemory)) {
    std::printf("local scan: could not run treevox or tree\n");
    return;
  }
  std::printf("local scan + tree report of %s:\n", folder);
  std::printf("  treevox --local      %.2f s, peak %ld KB\n", ourTime, ourMemory);
  std::printf("  tree -a -s --du      %.2f s, peak %ld KB\n", peerTime, peerMemory);
  std::printf("  ratio treevox/tree time %.2f (goal at most 1), memory %.2f\n",
              ourTime / (peerTime > 0 ? peerTime : 0.01),
              static_cast<double>(ourMemory) / static_cast<double>(peerMemory));
}

}  // namespace

int main(int argc, char** argv) {
  long long bytes = 0, lines = 0;
  if (!WriteListing(&bytes, &lines)) {
    std::printf("cannot write %s\n", kListingPath);
    return 1;
  }
  ParseAndReport(bytes, lines);
  std::remove(kListingPath);
  BigFolder();
  LocalScan(argc > 1 ? argv[1] : "/usr");
  return 0;
}
