// The reports that write one line per entry with its path: the list (paths relative to the
// root), the URLs (the root name followed by the path) and the HTML page of links. A folder's
// own entries come before the entries of its sub-folders. The path being built grows as deep
// as the tree goes. Names are made safe for each report (name_escapes.h): visible escapes in
// the list, percent-encoding in addresses, and HTML escapes on the page.

#include <string>
#include <vector>

#include "lister/report/gbk_text.h"
#include "lister/report/name_escapes.h"
#include "lister/report/readable_name.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/run_services.h"

namespace {

enum class Kind { kList, kUrls, kHtml };

class PathWriter {
 public:
  PathWriter(Kind kind, bool showFiles, bool utf8, bool utf8Output, ReportFile& out,
             RunServices* services)
      : kind_(kind),
        showFiles_(showFiles),
        utf8_(utf8),
        utf8Output_(utf8Output),
        out_(out),
        services_(services) {}

  // Walks the folders depth first with a stack of its own, so that no depth of the tree can
  // exhaust the program's stack.
  void Write(const DirNode& root) {
    Enter(root, true);
    while (!stack_.empty()) {
      Level& level = stack_.back();
      const DirNode* folder = level.nextFolder;
      if (!folder) {
        path_.resize(level.mark);
        stack_.pop_back();
        continue;
      }
      level.nextFolder = NextFolder(folder->nextSibling);
      Enter(*folder, false);
    }
  }

 private:
  struct Level {
    const DirNode* nextFolder;
    std::size_t mark;
  };

  static const DirNode* NextFolder(const DirNode* node) {
    while (node && !node->isFolder) node = node->nextSibling;
    return node;
  }

  // Extends the path by the folder, writes the lines of its entries and stacks it for its
  // sub-folders.
  void Enter(const DirNode& node, bool isRoot) {
    Pump();
    std::size_t mark = path_.size();
    if (kind_ == Kind::kList) {
      if (!path_.empty()) path_ += '/';
      if (!isRoot) AppendListName(path_, node.Name());
    } else {
      if (!path_.empty()) path_ += '/';
      if (isRoot) {
        AppendUrlRoot(path_, utf8Output_ ? GbkToUtf8(node.Name(), {true}) : node.Name());
      } else {
        AppendAddressName(path_, node.Name());
      }
    }
    for (const DirNode* child = node.firstChild; child; child = child->nextSibling) {
      if (child->isFolder == showFiles_) continue;
      Pump();
      if (kind_ == Kind::kList) {
        ListLine(*child, isRoot);
      } else {
        AddressLine(*child);
      }
      out_.Write(line_);
    }
    stack_.push_back({NextFolder(node.firstChild), mark});
  }

  // "a\tx\t120" for a file, "a/c" for a folder.
  void ListLine(const DirNode& child, bool inRoot) {
    line_.assign(path_);
    if (showFiles_) {
      line_ += path_.empty() ? "/\t" : "\t";
      AppendListName(line_, child.Name());
      line_ += '\t';
      line_ += std::to_string(child.size);
    } else {
      if (!inRoot) line_ += '/';
      AppendListName(line_, child.Name());
    }
    line_ += "\r\n";
  }

  void AddressLine(const DirNode& child) {
    address_.assign(path_);
    address_ += '/';
    AppendAddressName(address_, child.Name());
    if (kind_ == Kind::kHtml) {
      line_ = "<br><a href=\"";
      AppendHtml(line_, address_);
      line_ += "\">";
      AppendHtml(line_, address_);
      line_ += "</a>\r\n";
    } else {
      line_.assign(address_);
      line_ += "\r\n";
    }
  }

  void AppendListName(std::string& out, std::string_view name) const {
    AppendReadable(out, name, utf8_, Unmappable::kQuestionMark, AppendVisible, utf8Output_);
  }

  // A character GBK cannot hold still opens the file from an address, and shows on a page.
  void AppendAddressName(std::string& out, std::string_view name) const {
    AppendReadable(
        out, name, utf8_,
        kind_ == Kind::kHtml ? Unmappable::kCharacterReference : Unmappable::kUtf8Percent,
        AppendUrlName, utf8Output_);
  }

  void Pump() {
    if (services_) services_->PumpMessages();
  }

  Kind kind_;
  bool showFiles_;
  bool utf8_;
  bool utf8Output_;
  ReportFile& out_;
  RunServices* services_;
  // The path (list) or address (URL, HTML) of the folder being written, as written.
  std::string path_;
  std::string address_;
  // One write per line.
  std::string line_;
  std::vector<Level> stack_;
};

}  // namespace

void WriteList(const DirTree& tree, bool showFiles, ReportFile& out, RunServices* services,
               bool utf8Output) {
  if (!tree.Root()) return;
  PathWriter(Kind::kList, showFiles, tree.NamesUtf8(), utf8Output, out, services)
      .Write(*tree.Root());
}

void WriteUrls(const DirTree& tree, bool showFiles, ReportFile& out, RunServices* services,
               bool utf8Output) {
  if (!tree.Root()) return;
  PathWriter(Kind::kUrls, showFiles, tree.NamesUtf8(), utf8Output, out, services)
      .Write(*tree.Root());
}

void WriteHtmlPage(const DirTree& tree, ReportFile& out, RunServices* services, bool utf8Output) {
  out.Write("<html><body>\r\n");
  if (tree.Root()) {
    PathWriter(Kind::kHtml, true, tree.NamesUtf8(), utf8Output, out, services).Write(*tree.Root());
  }
  out.Write("</body></html>\r\n");
}
