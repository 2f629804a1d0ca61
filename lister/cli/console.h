#pragma once
// What the command needs of the console, with a twin per platform (console_posix.cpp,
// console_win.cpp).

#include <cstdint>
#include <cstdio>

// True when file is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* file);
// Makes standard output carry bytes unchanged (no newline translation) and, when utf8Console
// is set, tells a Windows console that those bytes are UTF-8.
void PrepareStandardOutput(bool utf8Console);
// Calls onInterrupt at the first Ctrl-C (from a signal handler or a console thread: it may
// only set an atomic flag); a second Ctrl-C ends the program at once.
void CatchInterrupt(void (*onInterrupt)());
// Milliseconds from an arbitrary start, never going backwards.
std::uint64_t MonotonicMilliseconds();
