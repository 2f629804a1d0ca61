// Server text the FTP engine reads for itself: PASV reply lines (the address found anywhere
// in them), reply codes, the lines of multi-line replies with their bounds, and listing
// lines read back from the listing file into the tree.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "lister/ftp/ftp_numbers.h"
#include "lister/ftp/listing_file.h"
#include "lister/ftp/reply_lines.h"
#include "lister/tree/dir_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ReplyLines reply;
  int replyLines = 0;
  std::size_t replyBytes = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    std::string address;
    std::uint16_t port = 0;
    if (ParsePassiveReply(line, &address, &port) && (port == 0 || address.size() > 15)) {
      __builtin_trap();
    }
    ReadLenientNumber(line);
    // A reply never runs on past its bounds: it ends, or is given up on, in time.
    ++replyLines;
    replyBytes += line.size();
    ReplyLines::Step step = reply.Take(line);
    if (step == ReplyLines::Step::kMore &&
        (replyLines >= ReplyLines::kMaxLines || replyBytes > ReplyLines::kMaxBytes)) {
      __builtin_trap();
    }
    if (step != ReplyLines::Step::kMore) {
      reply = ReplyLines();
      replyLines = 0;
      replyBytes = 0;
    }
    start = end + 1;
  }

  std::FILE* file = std::tmpfile();
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  DirTree tree;
  if (tree.Init("ftp://fuzz", 0)) {
    ForEachListingLine(file, [&](std::string_view line) { tree.ParseLine(line); });
  }
  EmptyListingFile(file);
  std::fclose(file);
  return 0;
}
