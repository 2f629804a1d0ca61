/*
 * Builds text reports in a temporary file and hands them to a ReportDesk. A writer callback fills
 * a ReportFile over that file, and the byte count decides the route. Reports within kViewLimit are
 * shown in place. Larger ones produce a message and a save prompt, and the bytes are copied to the
 * chosen path and opened by the shell. The tree, list and URL reports only pass their writer into
 * this route, while the HTML page is written straight to the given path. WithCredentials swaps the
 * root node's name for a credentialed address while action runs, then puts it back.
 */
#include "lister/report/delivery.h"

#include <string>

#include "lister/base/temp_file.h"
#include "lister/report/name_escapes.h"
#include "lister/tree/dir_tree.h"

namespace {

// Copies in 64 KiB blocks and returns false on a failed open, a short write, a read error or a
// failed close of the target; the source is closed even when the target never opened.
bool CopyFileBytes(const char* from, const char* to) {
  std::FILE* source = std::fopen(from, "rb");
  if (!source) return false;
  std::FILE* target = std::fopen(to, "wb");
  bool good = target != nullptr;
  char block[64 * 1024];
  while (good) {
    std::size_t got = std::fread(block, 1, sizeof block, source);
    if (got == 0) break;
    good = std::fwrite(block, 1, got, target) == got;
  }
  // A zero-byte fread means either end of file or an error, and ferror tells the two apart.
  good = good && !std::ferror(source);
  // Closing the target flushes its buffer, so a failure here can still mean lost bytes.
  if (target && std::fclose(target) != 0) good = false;
  std::fclose(source);
  return good;
}

}  // namespace

void DeliverTextReport(const std::function<void(ReportFile&)>& write, ReportDesk& desk) {
  TempFile temp;
  if (!temp.Create()) return;
  ReportFile out(temp.File());
  write(out);
  // Flushes so every written byte is in the file before the desk reads it back or the copy reopens
  // it by path.
  std::fflush(temp.File());
  // A report of exactly kViewLimit bytes is still shown; one byte more takes the save route.
  if (out.Written() <= kViewLimit) {
    std::rewind(temp.File());
    desk.ShowReport(temp.File());
    temp.Close();
    return;
  }
  temp.Close();
  desk.ShowMessage(
      "The file is too big to show in this application.\n"
      "Please save and view it with a standard editor.");
  std::string target;
  // When ChooseSaveFile returns false, nothing is saved and nothing is opened.
  if (!desk.ChooseSaveFile("txt", "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||", &target)) return;
  // The saved copy is opened only when the whole copy succeeded; a failed copy gives no message.
  if (CopyFileBytes(temp.Path().c_str(), target.c_str())) desk.OpenWithShell(target.c_str());
}

void WriteTreeReport(const DirTree& tree, const TreeReportOptions& options, ReportDesk& desk,
                     RunServices* services) {
  DeliverTextReport([&](ReportFile& out) { WriteTree(tree, options, out, services); }, desk);
}

void WriteListReport(const DirTree& tree, bool showFiles, ReportDesk& desk, RunServices* services) {
  DeliverTextReport([&](ReportFile& out) { WriteList(tree, showFiles, out, services); }, desk);
}

void WriteUrlReport(const DirTree& tree, bool showFiles, ReportDesk& desk, RunServices* services) {
  DeliverTextReport([&](ReportFile& out) { WriteUrls(tree, showFiles, out, services); }, desk);
}

void WriteHtmlReport(const DirTree& tree, const char* path, ReportDesk& desk,
                     RunServices* services) {
  std::FILE* file = std::fopen(path, "w+b");
  if (!file) return;
  ReportFile out(file);
  WriteHtmlPage(tree, out, services);
  std::fclose(file);
  desk.OpenWithShell(path);
}

void WithCredentials(DirTree& tree, std::string_view user, std::string_view password,
                     const std::function<void()>& action) {
  DirNode* root = tree.Root();
  if (!root) {
    action();
    return;
  }
  // The pointer and length are saved because root->name is pointed into the local string name,
  // which must not outlive this call.
  const char* saved = root->name;
  std::uint32_t savedLength = root->nameLength;
  std::string_view plain = root->Name();
  std::size_t scheme = plain.find("//");
  std::string name = "ftp://";
  AppendUrlCredential(name, user);
  name += ':';
  AppendUrlCredential(name, password);
  name += '@';
  name += scheme == std::string_view::npos ? plain : plain.substr(scheme + 2);
  // A node's name length has 24 bits; no real address comes near.
  if (name.size() >= (1u << 24)) {
    action();
    return;
  }
  root->name = name.c_str();
  root->nameLength = static_cast<std::uint32_t>(name.size());
  action();
  root->name = saved;
  root->nameLength = savedLength;
}
