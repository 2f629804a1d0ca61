#include "lister/report/json_report.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lister/report/gbk_text.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/run_services.h"
#include "lister/tree/text_coding.h"

namespace {

// Text from a GBK tree, or a name from a UTF-8 tree: a valid UTF-8 name is carried as it
// is, any other as GBK bytes, as the reports read it.
void AppendString(std::string_view gbk, std::string* out, bool utf8 = false) {
  std::string text = utf8 && IsValidUtf8(gbk) ? std::string(gbk) : GbkToUtf8(gbk);
  *out += '"';
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      *out += escape;
    } else {
      *out += c;
    }
  }
  *out += '"';
}

void AppendNumber(double value, std::string* out) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  *out += text;
}

class JsonWriter {
 public:
  JsonWriter(const DirTree& tree, ReportFile& out, RunServices* services)
      : tree_(tree), out_(out), services_(services) {}

  // Walks the tree depth first with a stack of its own, so that no depth of the tree can
  // exhaust the program's stack.
  void Tree(const DirNode& root) {
    Node(root, true);
    while (!pending_.empty()) {
      const DirNode* child = pending_.back();
      if (!child) {
        out_.Write("]}");
        pending_.pop_back();
        continue;
      }
      pending_.back() = child->nextSibling;
      out_.Write(child == firstOfFolder_ ? "\n" : ",\n");
      Node(*child, false);
    }
  }

 private:
  // Writes a file whole, or a folder's fields and the opening of its children, stacked.
  void Node(const DirNode& node, bool isRoot) {
    if (services_) services_->PumpMessages();
    line_.clear();
    std::string_view name = node.Name();
    const char* nameEnd = node.name + name.size();
    const char* linkTarget = tree_.LinkTarget(node);
    const char* date = tree_.Date(node);
    if (linkTarget && linkTarget >= node.name + 4 && linkTarget <= nameEnd &&
        std::memcmp(linkTarget - 4, " -> ", 4) == 0) {
      name = std::string_view(node.name, static_cast<std::size_t>(linkTarget - 4 - node.name));
    }
    line_ += "{\"name\":";
    AppendString(name, &line_, !isRoot && tree_.NamesUtf8());
    line_ += node.isFolder ? ",\"type\":\"folder\"" : ",\"type\":\"file\"";
    line_ += ",\"size\":";
    line_ += std::to_string(node.size);
    line_ += ",\"date\":";
    if (date) {
      AppendString(date, &line_);
    } else {
      line_ += "null";
    }
    line_ += ",\"link\":";
    if (linkTarget) {
      AppendString(linkTarget, &line_, tree_.NamesUtf8());
    } else {
      line_ += "null";
    }
    if (!node.isFolder) {
      line_ += "}";
      out_.Write(line_);
      ++files_;
      return;
    }
    if (!isRoot) ++folders_;
    line_ += ",\"total\":";
    AppendNumber(tree_.Total(node), &line_);
    line_ += ",\"children\":[";
    out_.Write(line_);
    firstOfFolder_ = node.firstChild;
    pending_.push_back(node.firstChild);
  }

 public:
  void Totals(double bytes) {
    line_ = "\n\"totals\":{\"folders\":";
    line_ += std::to_string(folders_);
    line_ += ",\"files\":";
    line_ += std::to_string(files_);
    line_ += ",\"bytes\":";
    AppendNumber(bytes, &line_);
    line_ += "}}\n";
    out_.Write(line_);
  }

 private:
  const DirTree& tree_;
  ReportFile& out_;
  RunServices* services_;
  std::string line_;
  std::uint64_t folders_ = 0;
  std::uint64_t files_ = 0;
  // Per open folder, the next child to write (null: the folder is to be closed).
  std::vector<const DirNode*> pending_;
  // The first child of the folder opened last: it takes no comma before it.
  const DirNode* firstOfFolder_ = nullptr;
};

}  // namespace

void WriteJson(const DirTree& tree, ReportFile& out, RunServices* services) {
  JsonWriter writer(tree, out, services);
  out.Write("{\"root\":");
  if (tree.Root()) {
    writer.Tree(*tree.Root());
  } else {
    out.Write("null");
  }
  out.Write(",");
  writer.Totals(tree.Root() ? tree.Total(*tree.Root()) : 0);
}
