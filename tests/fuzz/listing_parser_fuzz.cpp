// Feeds arbitrary listing text to the parser, line by line as the run handler does, then
// makes every report of the tree that results. Crashes and sanitizer reports count, and so
// does a report that lets a name through unescaped: a control byte other than the CR LF of a
// line end in the plain tree report, or a "#" or "?" in an address of the URL report.
// The first byte picks the prefix length of the starting folder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lister/report/json_report.h"
#include "lister/report/report_file.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"
#include "tests/fuzz/report_checks.h"

namespace {

// Lines arrive in pieces of at most this many bytes, as the listing file's reader gives them.
constexpr std::size_t kMaxPiece = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || !Sink()) return 0;
  DirTree tree;
  if (!tree.Init("ftp://fuzz/start", data[0] % 8)) return 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::size_t take = end == std::string_view::npos ? text.size() : end + 1;
    if (take > kMaxPiece) take = kMaxPiece;
    std::string_view piece = text.substr(0, take);
    text.remove_prefix(take);
    while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) {
      piece.remove_suffix(1);
    }
    tree.ParseLine(piece);
  }
  tree.ComputeTotals(tree.Root());

  ReportFile out(Sink());
  for (int variant = 0; variant < 8; ++variant) {
    TreeReportOptions options{(variant & 1) != 0, (variant & 2) != 0, (variant & 4) != 0};
    WriteTree(tree, options, out, nullptr);
  }
  for (bool showFiles : {true, false}) {
    WriteList(tree, showFiles, out, nullptr);
    WriteUrls(tree, showFiles, out, nullptr);
  }
  WriteHtmlPage(tree, out, nullptr);
  WriteJson(tree, out, nullptr);

  TreeReportOptions plain{true, false, false};
  CheckLinesHoldNoControlByte(
      ReportText([&](ReportFile& memory) { WriteTree(tree, plain, memory, nullptr); }), {});
  CheckLinesHoldNoControlByte(
      ReportText([&](ReportFile& memory) { WriteUrls(tree, true, memory, nullptr); }), "#?");
  return 0;
}
