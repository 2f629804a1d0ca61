// print_hold_probe: sets the global hook of print_hold.dll (beside it), prints "hooked" and
// keeps the hook until its standard input ends.
#include <windows.h>

#include <cstdio>

int main() {
  HMODULE dll = LoadLibraryA("print_hold.dll");
  auto proc =
      dll ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(dll, "HoldProc")))
          : nullptr;
  HHOOK hook = proc ? SetWindowsHookExA(WH_CALLWNDPROCRET, proc, dll, 0) : nullptr;
  if (!hook) return 1;
  std::printf("hooked\n");
  std::fflush(stdout);
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
  }
  UnhookWindowsHookEx(hook);
  return 0;
}
