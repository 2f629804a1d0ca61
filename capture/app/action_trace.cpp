#include "capture/app/action_trace.h"

#include <cstdio>
#include <cstdlib>

ActionTrace::ActionTrace() {
  const char* path = std::getenv("SCRIVEL_TRACE");
  if (path == nullptr || path[0] == '\0') return;
  file_ = _strdup(path);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart;
}

ActionTrace& ActionTrace::Instance() {
  static ActionTrace trace;
  return trace;
}

bool ActionTrace::On() {
  return Instance().file_ != nullptr;
}

LONGLONG ActionTrace::Now() {
  if (!On()) return 0;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

void ActionTrace::Write(const char* what, LONGLONG ticks) {
  ActionTrace& trace = Instance();
  if (trace.file_ == nullptr) return;
  std::FILE* out = std::fopen(trace.file_, "ab");
  if (out == nullptr) return;
  std::fprintf(out, "%s %lld %lld\n", what, static_cast<long long>(ticks),
               static_cast<long long>(trace.frequency_));
  std::fclose(out);
}
