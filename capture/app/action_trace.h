#pragma once
// Timestamps of a capture and its action for the benchmarks (bench/copy_bench.py), written
// only when the environment variable SCRIVEL_TRACE names a file. Each mark appends one line:
//   capture-end 123456789 10000000
// the mark's name, QueryPerformanceCounter's count and its frequency. The counter is the
// system's, so another program's counts (the clipboard probe's) compare with these.
// Without the variable a mark costs one test of a flag.

#include <windows.h>

class ActionTrace {
 public:
  static bool On();
  // The counter now, or 0 when tracing is off; taken apart from Write so that writing the
  // line never counts in the time it marks.
  static LONGLONG Now();
  static void Write(const char* what, LONGLONG ticks);

 private:
  ActionTrace();
  static ActionTrace& Instance();

  char* file_ = nullptr;
  LONGLONG frequency_ = 1;
};
