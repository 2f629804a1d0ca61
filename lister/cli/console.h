#pragma once
// What the command needs of the console, with a twin per platform (console_posix.cpp,
// console_win.cpp).

#include <cstdint>
#include <cstdio>

// True when file is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* file);
// Whether text for a standard stream should be UTF-8 rather than the report's GBK bytes. On
// Windows: only a console (which is told so). Elsewhere the locale's character set decides,
// terminal or not: UTF-8, except in a GBK-family locale, which reads the GBK bytes as they are.
bool StreamWantsUtf8(bool terminal);
// Makes standard output carry bytes unchanged (no newline translation) and, when utf8Console
// is set, tells a Windows console that those bytes are UTF-8.
void PrepareStandardOutput(bool utf8Console);
// Calls onInterrupt at the first Ctrl-C (from a signal handler or a console thread: it may
// only set an atomic flag); a second Ctrl-C ends the program at once.
void CatchInterrupt(void (*onInterrupt)());
// Milliseconds from an arbitrary start, never going backwards.
std::uint64_t MonotonicMilliseconds();
