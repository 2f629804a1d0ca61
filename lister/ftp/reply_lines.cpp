/*
 * Classifies each reply line as it is read: the first line decides whether more follow, and a
 * later line ends the reply when its number matches the opening one.
 */
#include "lister/ftp/reply_lines.h"

#include "lister/ftp/ftp_numbers.h"

ReplyLines::Step ReplyLines::Take(std::string_view line) {
  ++lines_;
  bytes_ += line.size();
  if (!opened_) {
    if (line.size() < 4 || line[3] != '-') return Step::kDone;
    opened_ = true;
    code_ = ReadLenientNumber(line);
    return Step::kMore;
  }
  if (line.size() >= 4 && line[3] == ' ' && ReadLenientNumber(line) == code_) return Step::kDone;
  if (lines_ >= kMaxLines || bytes_ > kMaxBytes) return Step::kTooBig;
  return Step::kMore;
}
