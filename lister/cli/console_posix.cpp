/*
 * POSIX console support: isatty for the terminal test, a locale check read once that treats GBK,
 * GB18030 and GB2312 character sets as not UTF-8, a SIGINT handler that restores the default
 * action before calling the stored callback, and a monotonic millisecond clock.
 */
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include "lister/cli/console.h"

namespace {

void (*interruptAction)() = nullptr;

void OnSignal(int) {
  // Restoring the default first makes a second Ctrl-C end the program at once instead of calling
  // the action again.
  signal(SIGINT, SIG_DFL);
  if (interruptAction) interruptAction();
}

}  // namespace

bool IsTerminal(std::FILE* file) {
  return isatty(fileno(file)) != 0;
}

bool StreamWantsUtf8(bool) {
  // The environment's locale, read once; the program itself keeps the "C" locale.
  static const bool utf8 = [] {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    // No usable environment locale: UTF-8 is assumed.
    if (locale == static_cast<locale_t>(0)) return true;
    const char* codeset = nl_langinfo_l(CODESET, locale);
    bool gbk = strcasecmp(codeset, "GBK") == 0 || strcasecmp(codeset, "GB18030") == 0 ||
               strcasecmp(codeset, "GB2312") == 0;
    freelocale(locale);
    return !gbk;
  }();
  return utf8;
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
  // For example, 5 s and 250000000 ns give 5250 ms.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}
