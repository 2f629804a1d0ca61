/*
 * Implements the command's run services: one process-wide atomic cancel flag shared by Ctrl-C and
 * the run, and a progress line on standard error that PumpMessages redraws at most every 200 ms.
 * EndProgress blanks that line, and the destructor calls it so the terminal is left on a clean
 * line.
 */
#include "lister/cli/console_services.h"

#include <cinttypes>
#include <cstring>
#include <string>

#include "lister/cli/console.h"

namespace {

// Lock-free, so the Ctrl-C handler and the socket threads may touch it.
std::atomic<bool> cancelFlag{false};
// The signal handler reaches this flag through Interrupt, so it must work without a lock.
static_assert(std::atomic<bool>::is_always_lock_free);

// The progress line is redrawn at most this often.
constexpr std::uint64_t kDrawMilliseconds = 200;

}  // namespace

ConsoleServices::ConsoleServices(const DirTree& tree, bool showProgress)
    : tree_(tree), showProgress_(showProgress) {}

ConsoleServices::~ConsoleServices() {
  EndProgress();
}

void ConsoleServices::ShowName(const char* text) {
  if (countBytes_ && text) bytes_ += std::strlen(text);
}

bool ConsoleServices::IsCancelled() {
  return cancelFlag.load();
}

void ConsoleServices::RequestCancel() {
  cancelFlag.store(true);
}

void ConsoleServices::ResetCancel() {
  cancelFlag.store(false);
}

void ConsoleServices::FolderMissing(const char* path, const char* reason) {
  std::string line = path;
  line += ": ";
  line += reason;
  missing_.push_back(std::move(line));
}

void ConsoleServices::RunNotice(const char* text) {
  notices_.emplace_back(text);
}

void ConsoleServices::Interrupt() {
  cancelFlag.store(true);
}

void ConsoleServices::PumpMessages() {
  if (!showProgress_) return;
  std::uint64_t now = MonotonicMilliseconds();
  // nextDraw_ starts at 0, so the first pump draws at once; a draw at 1000 ms holds off the next
  // until 1200 ms.
  if (now < nextDraw_) return;
  nextDraw_ = now + kDrawMilliseconds;
  Draw();
}

void ConsoleServices::Draw() {
  char line[160];
  int length = std::snprintf(line, sizeof line,
                             "%" PRIu64 " folders, %" PRIu64 " entries, %" PRIu64 " bytes received",
                             tree_.FolderCount(), tree_.FolderCount() + tree_.FileCount(), bytes_);
  if (length < 0) return;
  std::string text = "\r";
  text += line;
  // A shorter line is padded so that nothing of the previous, longer one stays visible: 40
  // characters after 45 get 5 spaces.
  if (drawnLength_ > static_cast<std::size_t>(length)) {
    text.append(drawnLength_ - static_cast<std::size_t>(length), ' ');
  }
  drawnLength_ = static_cast<std::size_t>(length);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

void ConsoleServices::EndProgress() {
  // Nothing drawn, or already cleared: standard error is left alone.
  if (drawnLength_ == 0) return;
  std::string blank = "\r";
  blank.append(drawnLength_, ' ');
  blank += '\r';
  std::fputs(blank.c_str(), stderr);
  std::fflush(stderr);
  drawnLength_ = 0;
}
