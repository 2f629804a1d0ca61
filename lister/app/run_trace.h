#pragma once
// Timings of a run for the benchmark (bench/treevox_run_bench.py), written only when the
// environment variable TREEVOX_TRACE names a file. Each mark appends one line: the time since
// the run's first mark, what happened (a status text, a progress line, the view emptied, the
// report streamed in, the closing box), and the time and count of each kind of view call made
// since the previous mark:
//   412.3 log "\r\nTYPE I..." | pump 3.1/40 name 0.0/0 append 1.2/9 clear 0.4/1 stream 0.0/0
// The mark of a report's stream-in has as text the dialog thread's processor time it took:
//   3810.2 stream-in "cpu 1015.6" | pump 0.0/0 name 0.0/0 append 0.0/0 clear 0.1/1 stream ...
// Without the variable every call costs one test of a flag.

#include <windows.h>

enum class TraceCall { kPump, kShowName, kAppend, kClear, kStreamIn, kCount };

class RunTrace {
 public:
  static bool On() { return Instance().file_ != nullptr; }
  // Starts the run's clock (the click) and writes its first line.
  static void Start(const char* what);
  static void Mark(const char* what, const char* text);
  // The calling thread's processor time so far (user and kernel), to tell its own work from
  // waiting for a processor on a busy machine.
  static double ThreadMilliseconds();

  // Adds the time of one view call of its kind while it lives.
  class Span {
   public:
    explicit Span(TraceCall call);
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

   private:
    TraceCall call_;
    LONGLONG start_ = 0;
  };

 private:
  RunTrace();
  static RunTrace& Instance();
  double Milliseconds(LONGLONG ticks) const;

  char* file_ = nullptr;
  LONGLONG frequency_ = 1;
  LONGLONG runStart_ = 0;
  LONGLONG spent_[static_cast<int>(TraceCall::kCount)] = {};
  long calls_[static_cast<int>(TraceCall::kCount)] = {};
};
