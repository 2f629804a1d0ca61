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
    if (!isRoot) path_ += node.Name();
    for (const DirNode* child = node.firstChild; child; child = child->nextSibling) {
      if (showFiles && !child->isFolder) {
        Pump();
        line_.assign(path_);
        line_ += path_.empty() ? "/\t" : "\t";
        line_ += child->Name();
        line_ += '\t';
        line_ += std::to_string(child->size);
        line_ += "\r\n";
        out_.Write(line_);
      } else if (!showFiles && child->isFolder) {
        Pump();
        out_.Write(path_);
        if (!isRoot) out_.Write("/");
        out_.Write(child->Name());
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
    path_ += node.Name();
    for (const DirNode* child = node.firstChild; child; child = child->nextSibling) {
      if (child->isFolder == showFiles) continue;
      Pump();
      std::size_t end = path_.size();
      path_ += '/';
      path_ += child->Name();
      if (html) {
        line_ = "<br><a href=\"";
        line_ += path_;
        line_ += "\">";
        line_ += path_;
        line_ += "</a>\r\n";
      } else {
        line_.assign(path_);
        line_ += "\r\n";
      }
      out_.Write(line_);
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
  // One write per line.
  std::string line_;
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
