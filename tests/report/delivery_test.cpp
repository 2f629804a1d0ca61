#include "lister/report/delivery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lister/tree/dir_tree.h"

namespace {

// Stands in for the dialog: records what the view got, every message, and where saving went.
class RecordingDesk : public ReportDesk {
 public:
  void ShowReport(std::FILE* file) override {
    viewed = true;
    view.clear();
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) view.append(block, got);
  }
  void ShowMessage(const char* text) override { messages.push_back(text); }
  bool ChooseSaveFile(const char* defaultExtension, const char* filter,
                      std::string* path) override {
    extension = defaultExtension;
    filterText = filter;
    if (saveTo.empty()) return false;
    *path = saveTo;
    return true;
  }
  void OpenWithShell(const char* path) override { opened.push_back(path); }

  bool viewed = false;
  std::string view;
  std::vector<std::string> messages;
  std::string extension, filterText, saveTo;
  std::vector<std::string> opened;
};

void WriteBytes(ReportFile& out, std::uint64_t count) {
  std::string chunk(65536, 'x');
  while (count > 0) {
    std::size_t n = count < chunk.size() ? static_cast<std::size_t>(count) : chunk.size();
    out.Write(std::string_view(chunk.data(), n));
    count -= n;
  }
}

TEST(DeliverTextReport, ShowsUpToTenMebibytesInTheView) {
  RecordingDesk desk;
  DeliverTextReport([](ReportFile& out) { WriteBytes(out, 10485760); }, desk);
  EXPECT_TRUE(desk.viewed);
  EXPECT_EQ(desk.view.size(), 10485760u);
  EXPECT_TRUE(desk.messages.empty());
}

TEST(DeliverTextReport, OffersABiggerReportForSavingAndOpensTheCopy) {
  std::filesystem::path target =
      std::filesystem::temp_directory_path() / "treevox_delivery_test.txt";
  std::filesystem::remove(target);
  RecordingDesk desk;
  desk.saveTo = target.string();
  DeliverTextReport([](ReportFile& out) { WriteBytes(out, 10485761); }, desk);
  EXPECT_FALSE(desk.viewed);
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0],
            "The file is too big to show in this application.\n"
            "Please save and view it with a standard editor.");
  EXPECT_EQ(desk.extension, "txt");
  EXPECT_EQ(desk.filterText, "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||");
  ASSERT_EQ(desk.opened.size(), 1u);
  EXPECT_EQ(desk.opened[0], target.string());
  EXPECT_EQ(std::filesystem::file_size(target), 10485761u);
  std::filesystem::remove(target);
}

#ifndef _WIN32
// Every path of the delivery removes its temporary file.
TEST(DeliverTextReport, LeavesNoTemporaryFileBehind) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "treevox_delivery_tmp";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const char* saved = std::getenv("TMPDIR");
  std::string savedText = saved ? saved : "";
  setenv("TMPDIR", folder.c_str(), 1);
  RecordingDesk desk;
  DeliverTextReport([](ReportFile& out) { WriteBytes(out, 10); }, desk);
  DeliverTextReport([](ReportFile& out) { WriteBytes(out, 10485761); }, desk);
  if (saved) {
    setenv("TMPDIR", savedText.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_TRUE(desk.viewed);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}
#endif

TEST(DeliverTextReport, CancelledSaveLeavesTheViewAlone) {
  RecordingDesk desk;
  DeliverTextReport([](ReportFile& out) { WriteBytes(out, 10485761); }, desk);
  EXPECT_FALSE(desk.viewed);
  EXPECT_EQ(desk.messages.size(), 1u);
  EXPECT_TRUE(desk.opened.empty());
}

TEST(WriteTreeReport, DeliversIntoTheView) {
  DirTree tree;
  ASSERT_TRUE(tree.Init("file:///srv", 0));
  tree.AddChild(tree.Root(), "b", false, 1);
  RecordingDesk desk;
  WriteTreeReport(tree, TreeReportOptions{true, false, false}, desk, nullptr);
  EXPECT_EQ(desk.view, "file:///srv\r\n    b\r\n");
}

TEST(WriteHtmlReport, WritesThePageAndOpensIt) {
  std::filesystem::path page = std::filesystem::temp_directory_path() / "treevox_report.htm";
  DirTree tree;
  ASSERT_TRUE(tree.Init("ftp://h", 0));
  RecordingDesk desk;
  WriteHtmlReport(tree, page.string().c_str(), desk, nullptr);
  ASSERT_EQ(desk.opened.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(page), 30u);
  std::filesystem::remove(page);

  RecordingDesk unopened;
  WriteHtmlReport(tree, (page / "no" / "such.htm").string().c_str(), unopened, nullptr);
  EXPECT_TRUE(unopened.opened.empty());
}

}  // namespace
