// wintool: the Wine bench's window inspector, run inside the test desktop by the GUI tests.
// Texts are printed as UTF-8 (converted from the ANSI code page), one record per line.
// clang-format off
//   wintool find TITLE [CLASS]   "HWND PID left top right bottom VISIBLE" of the first top-level
//                                window whose title (or class, when TITLE is "-") matches
//   wintool children HWND        "HWND ID CLASS left top right bottom VISIBLE ENABLED\tTEXT" for
//                                every descendant window, in z-order
//   wintool text HWND            the window's text (WM_GETTEXT, so edit and rich-edit contents too)
//   wintool close HWND           posts WM_CLOSE
//   wintool client HWND          "left top width height": the client area's screen origin and size
//   wintool windows              "HWND PID CLASS left top right bottom VISIBLE\tTITLE" for every
//                                top-level window, in z-order
//   wintool dpi                  the screen's dots per inch (LOGPIXELSX)
//   wintool post HWND MSG WPARAM LPARAM
//                                posts a message (numbers in C notation: 0x... or decimal)
//   wintool send HWND MSG WPARAM LPARAM
//                                sends a message and prints its result as a signed number
//                                (a slider's position, a tab control's current tab)
//   wintool owned HWND           "HWND PID left top right bottom VISIBLE\tTITLE" of every visible
//                                top-level window owned by HWND (message boxes, modal dialogs)
//   wintool hextext HWND         the window's text as its ANSI bytes in hexadecimal (exact bytes)
//   wintool checked HWND         "1" when the button is checked, else "0"
//   wintool items HWND           "left top right bottom\tTEXT" of every item of a list box;
//                                of a combo box, "0 0 0 0\tTEXT"
//   wintool hotkey SECONDS       registers Print Screen as a system hot key and prints
//                                "WM_HOTKEY id vk mods" when it arrives (exit 0), or exits 1
//   wintool focus HWND           "FOREGROUND ACTIVE FOCUS CLASS": the foreground window, the
//                                active window and the window with the keyboard focus in the
//                                thread of HWND, and the focus's class
//   wintool monitors             "left top right bottom PRIMARY" of every monitor, in the order
//                                EnumDisplayMonitors gives them
//   wintool move HWND X Y        moves the window's top-left corner to (X, Y), size kept
//   wintool foreground           "HWND CLASS" of the foreground window, "0 -" when there is none
//   wintool winhelp FILE COMMAND DATA
//                                calls WinHelpA(owner, FILE, COMMAND, DATA) as a program does,
//                                from a window of its own; exit 0 when WinHelpA succeeded
//   wintool memory HWND          "PRIVATE WORKING_SET": the private bytes and the working set of
//                                the process owning the window (GetProcessMemoryInfo)
// clang-format on
// Exit status 2 for a usage error, 1 when the window is not found.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

std::string AnsiToUtf8(const std::string& ansi) {
  if (ansi.empty()) return ansi;
  int wide = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), w.data(), wide);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string Utf8Of(const std::wstring& wide) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                  0, nullptr, nullptr);
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes,
                      nullptr, nullptr);
  return text;
}

std::string Utf8ToAnsi(const char* utf8) {
  int wide = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w.data(), wide);
  int bytes = WideCharToMultiByte(CP_ACP, 0, w.data(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), -1, out.data(), bytes, nullptr, nullptr);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string WindowText(HWND window) {
  LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  LRESULT got =
      SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(got));
  return text;
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Window handles travel as hexadecimal numbers, the same on 32- and 64-bit builds.
unsigned long long HandleNumber(HWND window) {
  return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window));
}

HWND ParseHandle(const char* text) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 16)));
}

int NoWindow(const char* text) {
  std::fprintf(stderr, "wintool: %s is not a window\n", text);
  return 1;
}

void PrintRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  std::printf("%ld %ld %ld %ld %d", r.left, r.top, r.right, r.bottom,
              IsWindowVisible(window) ? 1 : 0);
}

struct FindRequest {
  std::string title;
  std::string className;
  HWND found = nullptr;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
  auto* request = reinterpret_cast<FindRequest*>(param);
  if (request->title != "-" && WindowText(window) != request->title) return TRUE;
  if (!request->className.empty() && ClassOf(window) != request->className) return TRUE;
  request->found = window;
  return FALSE;
}

int Find(const char* title, const char* className) {
  FindRequest request{std::strcmp(title, "-") == 0 ? "-" : Utf8ToAnsi(title),
                      className ? className : ""};
  EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&request));
  if (!request.found) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(request.found, &pid);
  std::printf("%llx %lu ", HandleNumber(request.found), pid);
  PrintRect(request.found);
  std::printf("\n");
  return 0;
}

BOOL CALLBACK PrintChild(HWND window, LPARAM) {
  std::printf("%llx %d %s ", HandleNumber(window), GetDlgCtrlID(window), ClassOf(window).c_str());
  PrintRect(window);
  std::string text = AnsiToUtf8(WindowText(window));
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  std::printf(" %d\t%s\n", IsWindowEnabled(window) ? 1 : 0, text.c_str());
  return TRUE;
}

BOOL CALLBACK PrintOwned(HWND window, LPARAM owner) {
  if (GetWindow(window, GW_OWNER) != reinterpret_cast<HWND>(owner) || !IsWindowVisible(window))
    return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  std::printf("%llx %lu ", HandleNumber(window), pid);
  PrintRect(window);
  std::printf("\t%s\n", AnsiToUtf8(WindowText(window)).c_str());
  return TRUE;
}

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  std::printf("%llx %lu %s ", HandleNumber(window), pid, ClassOf(window).c_str());
  PrintRect(window);
  std::printf("\t%s\n", AnsiToUtf8(WindowText(window)).c_str());
  return TRUE;
}

int WaitHotKey(int seconds) {
  if (!RegisterHotKey(nullptr, 1, 0, VK_SNAPSHOT)) {
    std::printf("RegisterHotKey failed %lu\n", GetLastError());
    return 3;
  }
  std::printf("registered\n");
  std::fflush(stdout);
  UINT_PTR timer = SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000, nullptr);
  MSG message;
  int result = 1;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_HOTKEY) {
      std::printf("WM_HOTKEY %d 0x%02X %u\n", static_cast<int>(message.wParam),
                  HIWORD(message.lParam), LOWORD(message.lParam));
      result = 0;
      break;
    }
    if (message.message == WM_TIMER) break;
  }
  KillTimer(nullptr, timer);
  UnregisterHotKey(nullptr, 1);
  return result;
}

// The owner is a hidden window of this process, as a program's own window would be.
int CallWinHelp(const char* file, const char* command, const char* data) {
  HWND owner = CreateWindowExA(0, "STATIC", "wintool winhelp", WS_POPUP, 0, 0, 1, 1, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!owner) return 3;
  BOOL done = WinHelpA(owner, Utf8ToAnsi(file).c_str(),
                       static_cast<UINT>(std::strtoul(command, nullptr, 0)),
                       static_cast<ULONG_PTR>(std::strtoull(data, nullptr, 0)));
  DestroyWindow(owner);
  return done ? 0 : 1;
}

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  std::printf("%ld %ld %ld %ld %d\n", r.left, r.top, r.right, r.bottom,
              (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0);
  return TRUE;
}

int PrintMemory(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
  if (!process) return 1;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  BOOL read = GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                   sizeof counters);
  CloseHandle(process);
  if (!read) return 1;
  // Windows counts the private bytes twice, as PrivateUsage and PagefileUsage; Wine fills
  // only the second for another process.
  SIZE_T privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
  std::printf("%llu %llu\n", static_cast<unsigned long long>(privateBytes),
              static_cast<unsigned long long>(counters.WorkingSetSize));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "find") == 0)
    return Find(argv[2], argc > 3 ? argv[3] : nullptr);
  if (argc == 3 && std::strcmp(argv[1], "children") == 0) {
    HWND parent = ParseHandle(argv[2]);
    if (!IsWindow(parent)) return NoWindow(argv[2]);
    EnumChildWindows(parent, PrintChild, 0);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "text") == 0) {
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    std::printf("%s", AnsiToUtf8(WindowText(window)).c_str());
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "client") == 0) {
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "memory") == 0) {
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    return PrintMemory(window);
  }
  if (argc == 2 && std::strcmp(argv[1], "windows") == 0) {
    EnumWindows(PrintTopLevel, 0);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "dpi") == 0) {
    HDC screen = GetDC(nullptr);
    std::printf("%d\n", GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    return 0;
  }
  if (argc == 6 && std::strcmp(argv[1], "post") == 0) {
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    UINT message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
    WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[4], nullptr, 0));
    LPARAM lParam = static_cast<LPARAM>(std::strtoll(argv[5], nullptr, 0));
    return PostMessageA(window, message, wParam, lParam) ? 0 : 1;
  }
  if (argc == 6 && std::strcmp(argv[1], "send") == 0) {
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    UINT message = static_cast<UINT>(std::strtoul(argv[3], nullptr, 0));
    WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[4], nullptr, 0));
    LPARAM lParam = static_cast<LPARAM>(std::strtoll(argv[5], nullptr, 0));
    std::printf("%lld\n", static_cast<long long>(SendMessageA(window, message, wParam, lParam)));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "owned") == 0) {
    HWND owner = ParseHandle(argv[2]);
    if (!IsWindow(owner)) return NoWindow(argv[2]);
    EnumWindows(PrintOwned, reinterpret_cast<LPARAM>(owner));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "hextext") == 0) {
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    for (unsigned char c : WindowText(window)) std::printf("%02x", c);
    std::printf("\n");
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "sethextext") == 0) {
    // A control's text given as hex bytes, so that any byte (CR, LF) reaches it as sent.
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    std::string text;
    for (const char* hex = argv[3]; hex[0] && hex[1]; hex += 2) {
      char pair[3] = {hex[0], hex[1], 0};
      text += static_cast<char>(std::strtoul(pair, nullptr, 16));
    }
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "checked") == 0) {
    HWND button = ParseHandle(argv[2]);
    if (!IsWindow(button)) return NoWindow(argv[2]);
    std::printf("%d\n", SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "items") == 0) {
    HWND list = ParseHandle(argv[2]);
    if (!IsWindow(list)) return NoWindow(argv[2]);
    if (ClassOf(list) == "ComboBox") {
      // The items of a combo box's list, which has no place on the screen while closed.
      LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        std::wstring wide(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(wide.data()));
        wide.resize(std::wcslen(wide.c_str()));
        std::printf("0 0 0 0\t%s\n", Utf8Of(wide).c_str());
      }
      return 0;
    }
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      RECT r{};
      SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
      MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
      LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
      std::wstring wide(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide.data()));
      wide.resize(std::wcslen(wide.c_str()));
      std::printf("%ld %ld %ld %ld\t%s\n", r.left, r.top, r.right, r.bottom,
                  AnsiToUtf8(Utf8Of(wide)).c_str());
    }
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "focus") == 0) {
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return 1;
    std::printf("%llx %llx %llx %s\n", HandleNumber(GetForegroundWindow()),
                HandleNumber(info.hwndActive), HandleNumber(info.hwndFocus),
                info.hwndFocus ? ClassOf(info.hwndFocus).c_str() : "-");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "monitors") == 0) {
    return EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0) ? 0 : 1;
  }
  if (argc == 5 && std::strcmp(argv[1], "move") == 0) {
    HWND window = ParseHandle(argv[2]);
    if (!IsWindow(window)) return NoWindow(argv[2]);
    return SetWindowPos(window, nullptr, std::atoi(argv[3]), std::atoi(argv[4]), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "foreground") == 0) {
    HWND window = GetForegroundWindow();
    std::printf("%llx %s\n", HandleNumber(window), window ? ClassOf(window).c_str() : "-");
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "hotkey") == 0) return WaitHotKey(std::atoi(argv[2]));
  if (argc == 5 && std::strcmp(argv[1], "winhelp") == 0)
    return CallWinHelp(argv[2], argv[3], argv[4]);
  std::fprintf(
      stderr,
      "usage: wintool find TITLE [CLASS] | children HWND | text HWND | close HWND | client HWND | "
      "windows | dpi | post HWND MSG WPARAM LPARAM | send HWND MSG WPARAM LPARAM | "
      "owned HWND | hextext HWND | checked HWND | items HWND | hotkey SECONDS | "
      "focus HWND | monitors | move HWND X Y | foreground | "
      "winhelp FILE COMMAND DATA\n");
  return 2;
}
