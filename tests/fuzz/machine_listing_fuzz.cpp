// Feeds arbitrary text to the readers of what a modern server sends: each line to the EPSV
// reply reader, to the FEAT reply reader and to the machine listing (MLSD) parser, a line ending in
// ":" also as a folder header; the first byte says whether the names are the server's UTF-8. Then
// every report of the tree is made. Crashes and sanitizer reports count, and so does a report that
// lets a name through unescaped (a control byte in the plain tree report, "#" or "?" in an address)
// or a report written in UTF-8 that is not valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lister/ftp/extended_data.h"
#include "lister/ftp/server_features.h"
#include "lister/report/json_report.h"
#include "lister/report/report_file.h"
#include "lister/report/text_reports.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/text_coding.h"
#include "tests/fuzz/report_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || !Sink()) return 0;
  DirTree tree;
  if (!tree.Init("ftp://fuzz/start", 5)) return 0;
  if (data[0] & 1) tree.SetNamesUtf8(data[0] >> 5);
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> reply;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::size_t take = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(0, take);
    text.remove_prefix(take);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    reply.emplace_back(line);
    std::uint16_t port = 0;
    if (ParseExtendedPassiveReply(line, &port) && port == 0) std::abort();
    if (line.empty() || line.back() == ':') {
      tree.ParseLine(line);
    } else {
      tree.ParseFactsLine(line);
    }
  }
  ReadServerFeatures(reply);
  tree.ComputeTotals(tree.Root());

  ReportFile out(Sink());
  for (bool utf8Output : {false, true}) {
    for (int variant = 0; variant < 2; ++variant) {
      TreeReportOptions options{true, variant == 1, true, utf8Output};
      WriteTree(tree, options, out, nullptr);
    }
    WriteList(tree, true, out, nullptr, utf8Output);
    WriteHtmlPage(tree, out, nullptr, utf8Output);
  }
  WriteJson(tree, out, nullptr);

  TreeReportOptions plain{true, false, false};
  CheckLinesHoldNoControlByte(
      ReportText([&](ReportFile& memory) { WriteTree(tree, plain, memory, nullptr); }), {});
  CheckLinesHoldNoControlByte(
      ReportText([&](ReportFile& memory) { WriteUrls(tree, true, memory, nullptr); }), "#?");
  for (bool showFiles : {true, false}) {
    std::string urls =
        ReportText([&](ReportFile& memory) { WriteUrls(tree, showFiles, memory, nullptr, true); });
    CheckLinesHoldNoControlByte(urls, "#?");
    if (!IsValidUtf8(urls)) std::abort();
  }
  TreeReportOptions utf8Tree{true, true, true, true};
  if (!IsValidUtf8(
          ReportText([&](ReportFile& memory) { WriteTree(tree, utf8Tree, memory, nullptr); }))) {
    std::abort();
  }
  return 0;
}
