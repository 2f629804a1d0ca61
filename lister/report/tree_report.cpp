// The tree report: one line per folder, drawn with connectors that are two bytes wide in both
// variants so that every level indents by four bytes (by four columns in UTF-8). The root's line is
// its name alone; a folder's line is the prefix, a branch connector, a dash and the name; file
// lines are the prefix and the name. In extended mode a folder line ends with its summary and a
// file line with a TAB and its size text. The vertical continuation runs down only where a later
// folder sibling is still to come, so later files do not keep a branch open. Control bytes
// in names are written as visible escapes (AppendVisible).

#include <string>
#include <vector>

#include "lister/report/gbk_text.h"
#include "lister/report/name_escapes.h"
#include "lister/report/readable_name.h"
#include "lister/report/size_text.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/run_services.h"

namespace {

struct Connectors {
  const char* dash;
  const char* vertical;
  const char* branch;
  const char* lastBranch;
  const char* blank;
};

constexpr Connectors kAscii = {"--", "| ", "+-", "+-", "  "};
// GBK: "─", "│", "├", "└", and A3 A0 as the blank.
constexpr Connectors kChinese = {"\xA9\xA4", "\xA9\xA6", "\xA9\xC0", "\xA9\xB8", "\xA3\xA0"};
enum ConnectorPart { kDash, kVertical, kBranch, kLastBranch, kBlank };

class TreeWriter {
 public:
  TreeWriter(const DirTree& tree, const TreeReportOptions& options, ReportFile& out,
             RunServices* services)
      : tree_(tree), options_(options), out_(out), services_(services) {
    const Connectors& shapes = options.useChineseCharacters ? kChinese : kAscii;
    for (const char* shape :
         {shapes.dash, shapes.vertical, shapes.branch, shapes.lastBranch, shapes.blank}) {
      connectors_.push_back(options.utf8Output ? GbkToUtf8(shape, {true}) : shape);
    }
  }

  // Walks the folders depth first with a stack of its own, so that no depth of the tree can
  // exhaust the program's stack.
  void Write(const DirNode& root) {
    Enter(root, true, true);
    while (!stack_.empty()) {
      Level& level = stack_.back();
      const DirNode* folder = level.nextFolder;
      if (!folder) {
        prefix_.resize(level.mark);
        stack_.pop_back();
        continue;
      }
      level.nextFolder = NextFolder(folder->nextSibling);
      Enter(*folder, false, folder == level.lastFolder);
    }
  }

 private:
  // One folder whose line and files are written and whose sub-folders are being visited.
  struct Level {
    const DirNode* nextFolder;
    const DirNode* lastFolder;
    std::size_t mark;
  };

  static const DirNode* NextFolder(const DirNode* node) {
    while (node && !node->isFolder) node = node->nextSibling;
    return node;
  }

  // Writes the folder's line and its files and stacks it for its sub-folders.
  void Enter(const DirNode& node, bool isRoot, bool lastFolder) {
    Pump();
    std::size_t mark = prefix_.size();
    line_.clear();
    if (isRoot) {
      AppendVisible(line_, options_.utf8Output ? GbkToUtf8(node.Name(), {true}) : node.Name());
    } else {
      line_.assign(prefix_);
      line_ += lastFolder ? connectors_[kLastBranch] : connectors_[kBranch];
      line_ += connectors_[kDash];
      AppendName(node);
      prefix_ += lastFolder ? connectors_[kBlank] : connectors_[kVertical];
      prefix_ += connectors_[kBlank];
    }
    if (options_.extended) line_ += FolderSummary(node, tree_.Total(node));
    line_ += "\r\n";
    out_.Write(line_);

    const DirNode* lastFolderChild = nullptr;
    for (const DirNode* child = node.firstChild; child; child = child->nextSibling) {
      if (child->isFolder) lastFolderChild = child;
    }
    if (options_.showFiles) Files(node, lastFolderChild != nullptr);
    stack_.push_back({NextFolder(node.firstChild), lastFolderChild, mark});
  }

  void Files(const DirNode& node, bool hasFolderChild) {
    std::size_t mark = prefix_.size();
    prefix_ += hasFolderChild ? connectors_[kVertical] : connectors_[kBlank];
    prefix_ += connectors_[kBlank];
    for (const DirNode* child = node.firstChild; child; child = child->nextSibling) {
      if (child->isFolder) continue;
      Pump();
      // One write per line: the prefix, the name and the size go out together.
      line_.assign(prefix_);
      AppendName(*child);
      if (options_.extended) line_ += FileSizeText(*child);
      line_ += "\r\n";
      out_.Write(line_);
    }
    prefix_.resize(mark);
  }

  void AppendName(const DirNode& node) {
    AppendReadable(line_, node.Name(), tree_.NamesUtf8(), Unmappable::kQuestionMark, AppendVisible,
                   options_.utf8Output);
  }

  void Pump() {
    if (services_) services_->PumpMessages();
  }

  const DirTree& tree_;
  const TreeReportOptions& options_;
  // The connectors in the report's encoding, by ConnectorPart.
  std::vector<std::string> connectors_;
  ReportFile& out_;
  RunServices* services_;
  // The line prefix of the current depth; it grows as deep as the tree goes.
  std::string prefix_;
  std::string line_;
  std::vector<Level> stack_;
};

}  // namespace

void WriteTree(const DirTree& tree, const TreeReportOptions& options, ReportFile& out,
               RunServices* services) {
  if (!tree.Root()) return;
  TreeWriter(tree, options, out, services).Write(*tree.Root());
}
