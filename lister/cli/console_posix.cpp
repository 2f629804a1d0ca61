#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "lister/cli/console.h"

namespace {

void (*interruptAction)() = nullptr;

void OnSignal(int) {
  signal(SIGINT, SIG_DFL);
  if (interruptAction) interruptAction();
}

}  // namespace

bool IsTerminal(std::FILE* file) {
  return isatty(fileno(file)) != 0;
}

void PrepareStandardOutput(bool) {}

void CatchInterrupt(void (*onInterrupt)()) {
  interruptAction = onInterrupt;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

std::uint64_t MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}
