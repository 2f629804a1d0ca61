#pragma once
// The open file a report is written into. The first write error ends the writing: later
// writes are dropped, and what was written stays (a report is cut short, never garbled).

#include <cstdint>
#include <cstdio>
#include <string_view>

class ReportFile {
 public:
  // file stays owned by the caller.
  explicit ReportFile(std::FILE* file) : file_(file) {}

  void Write(std::string_view text) {
    if (failed_ || text.empty()) return;
    std::size_t done = std::fwrite(text.data(), 1, text.size(), file_);
    written_ += done;
    if (done != text.size()) failed_ = true;
  }
  bool Failed() const { return failed_; }
  // Bytes handed to the file so far.
  std::uint64_t Written() const { return written_; }

 private:
  std::FILE* file_;
  bool failed_ = false;
  std::uint64_t written_ = 0;
};
