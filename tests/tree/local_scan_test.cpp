/*
 * Tests DirTree::ScanLocal against a real temporary folder. A fixture builds known contents,
 * including a 5 GiB sparse file. Each test then compares the scan with std::filesystem's own
 * recursive view, with a stored report, or with how many names the scan showed. CountingServices
 * implements RunServices to count ShowName calls and to report cancellation once a chosen count is
 * reached. On POSIX systems one test forks so that a folder without read rights stays unreadable
 * even when run as root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "lister/tree/run_services.h"
#include "tree_test_util.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Counts the names the scan shows and asks it to stop after a given number.
class CountingServices : public RunServices {
 public:
  // The default -1 never cancels, 0 cancels before the first name, and n cancels once n names have
  // been shown.
  explicit CountingServices(int stopAfter = -1) : stopAfter_(stopAfter) {}
  void AppendLog(const char*) override {}
  void ShowName(const char*) override { ++shown; }
  void ShowFileText(std::FILE*) override {}
  bool IsCancelled() override { return stopAfter_ >= 0 && shown >= stopAfter_; }
  void PumpMessages() override {}
  void RequestCancel() override {}
  void ResetCancel() override {}
  int shown = 0;

 private:
  int stopAfter_;
};

void WriteFile(const fs::path& path, std::size_t bytes) {
  // The temporary stream is flushed and closed at the end of the statement, so the bytes are on
  // disk before the scan.
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'q');
}

// .hidden (3 bytes), "a b.txt" (10), big.img (5 GiB, sparse), empty/, "sub dir"/ with
// inner.bin (1000) and deeper/.
class LocalFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed in the folder name keeps runs with different seeds apart, and remove_all
    // clears anything left from an earlier run.
    top = fs::temp_directory_path() /
          std::string("treevox_scan_")
              .append(std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(top);
    fs::create_directories(top / "empty");
    fs::create_directories(top / "sub dir" / "deeper");
    WriteFile(top / ".hidden", 3);
    WriteFile(top / "a b.txt", 10);
    WriteFile(top / "sub dir" / "inner.bin", 1000);
    WriteFile(top / "big.img", 0);
    // resize_file extends the file to 5 GiB without writing data, so on file systems that allow it
    // no space is taken.
    fs::resize_file(top / "big.img", 5ull << 30);
  }
  void TearDown() override {
#ifndef _WIN32
    // Gives locked its rights back so that remove_all can delete what it holds.
    if (fs::exists(top / "locked")) chmod((top / "locked").c_str(), 0755);
#endif
    fs::remove_all(top);
  }

  fs::path top;
};

// Keys are paths relative to the scanned folder, with / added for folders. Folders are compared
// against 0 on disk, so the scan must store size 0 for them.
void Collect(const DirNode* folder, const std::string& path,
             std::map<std::string, std::uint64_t>* entries) {
  for (const DirNode* child = folder->firstChild; child; child = child->nextSibling) {
    std::string name = path + child->name;
    (*entries)[child->isFolder ? name + "/" : name] = child->size;
    if (child->isFolder) Collect(child, name + "/", entries);
  }
}

TEST_F(LocalFolder, TreeHoldsWhatTheFileSystemHolds) {
  DirTree tree;
  CountingServices services;
  ASSERT_TRUE(tree.ScanLocal(top.string(), &services));
  std::map<std::string, std::uint64_t> scanned;
  Collect(tree.Root(), "", &scanned);

  std::map<std::string, std::uint64_t> onDisk;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    // generic_string uses / on every platform, so the keys match the ones Collect builds.
    std::string name = fs::relative(entry.path(), top).generic_string();
    if (entry.is_directory()) {
      onDisk[name + "/"] = 0;
    } else {
      onDisk[name] = entry.file_size();
    }
  }
  EXPECT_EQ(scanned, onDisk);
  EXPECT_EQ(onDisk["big.img"], 5368709120u);
  // ShowName is called once for each file and each folder.
  EXPECT_EQ(services.shown, static_cast<int>(onDisk.size()));
  EXPECT_EQ(std::string(tree.Root()->name), std::string("file://").append(top.string()));
}

// The same expected report natively and under Wine: only the root name differs.
TEST_F(LocalFolder, ReportMatchesTheExpectedFileApartFromTheRootName) {
  DirTree tree;
  ASSERT_TRUE(tree.ScanLocal(top.string(), nullptr));
  tree.ComputeTotals(tree.Root());
  std::string report = TreeText(tree);
  // The root line is checked on its own because its name holds the temporary path. It counts empty
  // and sub dir as folders and .hidden, a b.txt and big.img as files.
  std::string rootLine =
      std::string(tree.Root()->name) + "\t(2 folders, 3 files, 5.00 GB, 5.00 GB in total.)\n";
  ASSERT_EQ(report.substr(0, rootLine.size()), rootLine);
  EXPECT_EQ(report.substr(rootLine.size()), ReadFileBytes(DataPath("local_scan.tree")));
}

TEST_F(LocalFolder, StopsWithinOneEntryWhenCancelled) {
  DirTree tree;
  CountingServices services(2);
  // With a stop after 2, exactly two names are shown and two entries held, so cancellation is
  // checked before each entry is added.
  ASSERT_TRUE(tree.ScanLocal(top.string(), &services));
  EXPECT_EQ(services.shown, 2);
  EXPECT_EQ(tree.FileCount() + tree.FolderCount(), 2u);
}

TEST(ScanLocal, RootNameKeepsTheFolderAsGivenAndAMissingFolderIsEmpty) {
  DirTree tree;
  CountingServices stopAtOnce(0);
#ifdef _WIN32
  const char* top = "C:\\";
#else
  const char* top = "/";
#endif
  // Cancelled before any entry, the scan still succeeds and names the root, with no children.
  ASSERT_TRUE(tree.ScanLocal(top, &stopAtOnce));
  EXPECT_EQ(std::string(tree.Root()->name), std::string("file://") + top);
  EXPECT_EQ(tree.Root()->firstChild, nullptr);

  // A folder that does not exist also gives success with an empty root.
  ASSERT_TRUE(tree.ScanLocal("no such folder here", nullptr));
  EXPECT_EQ(tree.Root()->firstChild, nullptr);
}

#ifndef _WIN32
// A folder that cannot be read is listed without entries. Root reads every folder, so the
// scan then runs in a child process that has given its rights up.
TEST_F(LocalFolder, UnreadableFolderIsListedEmpty) {
  fs::create_directories(top / "locked");
  WriteFile(top / "locked" / "secret.txt", 5);
  chmod((top / "locked").c_str(), 0);
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    // A root child gives up its rights, and a failed switch exits with 3 rather than report. The
    // answer byte is x if locked has entries, e if it is an empty folder, and f if it is not a
    // folder.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    DirTree tree;
    tree.ScanLocal(top.string(), nullptr);
    DirNode* locked = tree.FindOrCreatePath("locked");
    char answer = locked->firstChild ? 'x' : (locked->isFolder ? 'e' : 'f');
    _exit(write(channel[1], &answer, 1) == 1 ? 0 : 4);
  }
  close(channel[1]);
  char answer = '?';
  // If the child exits without writing, read returns 0 and this assertion fails.
  ASSERT_EQ(read(channel[0], &answer, 1), 1);
  close(channel[0]);
  int status = 0;
  // Waits for the child so that no finished process is left behind.
  waitpid(child, &status, 0);
  EXPECT_EQ(answer, 'e');
}
#endif

}  // namespace
