/*
 * Keeps one process-wide trace record, created on first use, that is active only when
 * TREEVOX_TRACE named a file at that moment. Start resets the run clock and counters. Span objects
 * add the time and count of each view call into one slot per kind. Each Mark appends one line with
 * the elapsed time, the escaped text and those slots, then zeroes them. The file is opened for
 * appending and closed again on every mark.
 */
#include "lister/app/run_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

LONGLONG Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

constexpr const char* kCallNames[] = {"pump", "name", "append", "clear", "stream"};

}  // namespace

RunTrace::RunTrace() {
  const char* path = std::getenv("TREEVOX_TRACE");
  if (path == nullptr || path[0] == '\0') return;
  // The copied path keeps tracing on for the object's whole life, and the frequency turns counter
  // ticks into time.
  file_ = _strdup(path);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart;
}

RunTrace& RunTrace::Instance() {
  static RunTrace trace;
  return trace;
}

double RunTrace::Milliseconds(LONGLONG ticks) const {
  // With a frequency of 10,000,000, 4,123,000 ticks give 412.3 ms.
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency_);
}

void RunTrace::Start(const char* what) {
  RunTrace& trace = Instance();
  if (trace.file_ == nullptr) return;
  trace.runStart_ = Now();
  std::memset(trace.spent_, 0, sizeof trace.spent_);
  std::memset(trace.calls_, 0, sizeof trace.calls_);
  Mark(what, "");
}

void RunTrace::Mark(const char* what, const char* text) {
  RunTrace& trace = Instance();
  if (trace.file_ == nullptr) return;
  double at = trace.Milliseconds(Now() - trace.runStart_);
  std::FILE* out = std::fopen(trace.file_, "ab");
  if (out == nullptr) return;
  std::fprintf(out, "%.1f %s \"", at, what);
  // CR and LF are written as \r and \n so each mark stays on one line. A null text writes empty
  // quotes.
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    if (*c == '\r') {
      std::fputs("\\r", out);
    } else if (*c == '\n') {
      std::fputs("\\n", out);
    } else {
      std::fputc(*c, out);
    }
  }
  std::fputc('"', out);
  for (int i = 0; i < static_cast<int>(TraceCall::kCount); ++i) {
    std::fprintf(out, "%s %s %.1f/%ld", i == 0 ? " |" : "", kCallNames[i],
                 trace.Milliseconds(trace.spent_[i]), trace.calls_[i]);
    trace.spent_[i] = 0;
    trace.calls_[i] = 0;
  }
  std::fputs("\n", out);
  std::fclose(out);
}

double RunTrace::ThreadMilliseconds() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  auto ms = [](FILETIME time) {
    // FILETIME counts 100-ns units, so 10,156,000 of them give 1015.6 ms. A failed query gives 0.
    return static_cast<double>(static_cast<ULONGLONG>(time.dwHighDateTime) << 32 |
                               time.dwLowDateTime) /
           10000.0;
  };
  return ms(kernel) + ms(user);
}

RunTrace::Span::Span(TraceCall call) : call_(call) {
  if (On()) start_ = Now();
}

RunTrace::Span::~Span() {
  if (!On()) return;
  RunTrace& trace = Instance();
  trace.spent_[static_cast<int>(call_)] += Now() - start_;
  ++trace.calls_[static_cast<int>(call_)];
}
