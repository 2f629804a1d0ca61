#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "lister/cli/console.h"

namespace {

void (*interruptAction)() = nullptr;
volatile LONG interrupts = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // The first one asks the run to stop; a second one falls through to the default handler,
  // which ends the program.
  if (InterlockedIncrement(&interrupts) > 1) return FALSE;
  if (interruptAction) interruptAction();
  return TRUE;
}

}  // namespace

bool IsTerminal(std::FILE* file) {
  return _isatty(_fileno(file)) != 0;
}

bool StreamWantsUtf8(bool terminal) {
  return terminal;
}

void PrepareStandardOutput(bool utf8Console) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (utf8Console) SetConsoleOutputCP(CP_UTF8);
}

void CatchInterrupt(void (*onInterrupt)()) {
  interruptAction = onInterrupt;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

std::uint64_t MonotonicMilliseconds() {
  return GetTickCount64();
}
