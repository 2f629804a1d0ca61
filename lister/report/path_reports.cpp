// The reports that write one line per entry with its path: the list (paths relative to the
// root), the URLs (the root name followed by the path) and the HTML page of links. A folder's
// own entries come before the entries of its sub-folders. The path being built grows as deep
// as the tree goes.

#include <string>

#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/run_services.h"

namespace {

class PathWriter {
 public:
  PathWriter(ReportFile& out, RunServices* services) : out_(out), services_(services) {}

  void List(const DirNode& node, bool isRoot, bool showFiles) {
    Pump();
    std::size_t mark = path_.size();
    if (!path_.empty()) path_ += '/';
    if (!isRoot) path_ += node.name;
    for (const DirNode* child = node.firstChild; child; child = child->nextSibling) {
      if (showFiles && !child->isFolder) {
        Pump();
        out_.Write(path_);
        out_.Write(path_.empty() ? "/\t" : "\t");
        out_.Write(child->name);
        out_.Write("\t");
        out_.Write(std::to_string(child->size));
        out_.Write("\r\n");
      } else if (!showFiles && child->isFolder) {
        Pump();
        out_.Write(path_);
        if (!isRoot) out_.Write("/");
        out_.Write(child->name);
        out_.Write("\r\n");
      }
    }
    for (const DirNode* child = node.firstChild; child; child = child->nextSibling) {
      if (child->isFolder) List(*child, false, showFiles);
    }
    path_.resize(mark);
  }

  // The URL report, or with html on the links of the HTML page (always of files).
  void Urls(const DirNode& node, bool showFiles, bool html) {
    Pump();
    std::size_t mark = path_.size();
    if (!path_.empty()) path_ += '/';
    path_ += node.name;
    for (const DirNode* child = node.firstChild; child; child = child->nextSibling) {
      if (child->isFolder == showFiles) continue;
      Pump();
      std::size_t end = path_.size();
      path_ += '/';
      path_ += child->name;
      if (html) {
        out_.Write("<br><a href=\"");
        out_.Write(path_);
        out_.Write("\">");
        out_.Write(path_);
        out_.Write("</a>\r\n");
      } else {
        out_.Write(path_);
        out_.Write("\r\n");
      }
      path_.resize(end);
    }
    for (const DirNode* child = node.firstChild; child; child = child->nextSibling) {
      if (child->isFolder) Urls(*child, showFiles, html);
    }
    path_.resize(mark);
  }

 private:
  void Pump() {
    if (services_) services_->PumpMessages();
  }

  ReportFile& out_;
  RunServices* services_;
  std::string path_;
};

}  // namespace

void WriteList(const DirTree& tree, bool showFiles, ReportFile& out, RunServices* services) {
  if (!tree.Root()) return;
  PathWriter(out, services).List(*tree.Root(), true, showFiles);
}

void WriteUrls(const DirTree& tree, bool showFiles, ReportFile& out, RunServices* services) {
  if (!tree.Root()) return;
  PathWriter(out, services).Urls(*tree.Root(), showFiles, false);
}

void WriteHtmlPage(const DirTree& tree, ReportFile& out, RunServices* services) {
  out.Write("<html><body>\r\n");
  if (tree.Root()) PathWriter(out, services).Urls(*tree.Root(), true, true);
  out.Write("</body></html>\r\n");
}
