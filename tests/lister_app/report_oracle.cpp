// report_oracle: builds a directory tree from an entry list made by the GUI tests from
// their own fixtures, and writes the report the report writers make of it (the tree
// report unless --list, --urls or --html). The GUI tests compare the program's output with
// this file.
//   report_oracle ENTRIES OUTPUT ROOTNAME [--no-files] [--ascii] [--plain] [--list|--urls|--html]
// ENTRIES: one entry a line, parents before children: "D<TAB>size<TAB>a/b" or
// "F<TAB>size<TAB>a/b/x" (paths below the root, "/" between parts, names as raw bytes).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "lister/report/report_file.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: report_oracle ENTRIES OUTPUT ROOTNAME [options]\n");
    return 2;
  }
  TreeReportOptions options;
  char mode = 't';
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-files") == 0) options.showFiles = false;
    if (std::strcmp(argv[i], "--ascii") == 0) options.useChineseCharacters = false;
    if (std::strcmp(argv[i], "--plain") == 0) options.extended = false;
    if (std::strcmp(argv[i], "--list") == 0) mode = 'l';
    if (std::strcmp(argv[i], "--urls") == 0) mode = 'u';
    if (std::strcmp(argv[i], "--html") == 0) mode = 'h';
  }
  std::FILE* entries = std::fopen(argv[1], "rb");
  if (!entries) return 1;
  DirTree tree;
  if (!tree.Init(argv[3], 0)) return 1;
  char line[4096];
  while (std::fgets(line, sizeof line, entries)) {
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::size_t tab1 = text.find('\t');
    std::size_t tab2 = text.find('\t', tab1 + 1);
    if (tab1 != 1 || tab2 == std::string_view::npos) continue;
    bool folder = text[0] == 'D';
    std::uint64_t size = 0;
    std::from_chars(text.data() + 2, text.data() + tab2, size);
    std::string_view path = text.substr(tab2 + 1);
    std::size_t slash = path.rfind('/');
    DirNode* parent = slash == std::string_view::npos
                          ? tree.Root()
                          : tree.FindOrCreatePath(path.substr(0, slash));
    tree.AddChild(parent, slash == std::string_view::npos ? path : path.substr(slash + 1), folder,
                  size);
  }
  std::fclose(entries);
  tree.ComputeTotals(tree.Root());
  std::FILE* output = std::fopen(argv[2], "wb");
  if (!output) return 1;
  ReportFile out(output);
  switch (mode) {
    case 'l':
      WriteList(tree, options.showFiles, out, nullptr);
      break;
    case 'u':
      WriteUrls(tree, options.showFiles, out, nullptr);
      break;
    case 'h':
      WriteHtmlPage(tree, out, nullptr);
      break;
    default:
      WriteTree(tree, options, out, nullptr);
      break;
  }
  std::fclose(output);
  return out.Failed() ? 1 : 0;
}
