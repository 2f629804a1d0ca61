#pragma once
// The lines of one FTP reply, taken one at a time as they are read. A line whose fourth
// character is "-" opens a multi-line reply that runs to the first line with the same
// leading number and a space as its fourth character; any other line is a reply alone:
//   220-Welcome            -> more
//   230 not the end        -> more (another number)
//   220 Ready              -> done
// A reply of more than kMaxLines lines or kMaxBytes bytes is given up on, so that a
// server sending one without end cannot hold the reader.

#include <cstddef>
#include <cstdint>
#include <string_view>

class ReplyLines {
 public:
  static constexpr int kMaxLines = 10000;
  static constexpr std::size_t kMaxBytes = 1024 * 1024;

  enum class Step { kMore, kDone, kTooBig };

  // Takes the reply's next line (without its line break).
  Step Take(std::string_view line);

 private:
  bool opened_ = false;
  std::int64_t code_ = 0;
  int lines_ = 0;
  std::size_t bytes_ = 0;
};
