// The costs of the view's own calls under this system, without Treevox around them, for
// bench/treevox_run_bench.py: a first-generation rich-edit control of the view's size and
// font, in a visible window, given a report by one EM_STREAMIN and by the view's own fill, a
// listing's blocks one by one by SetWindowTextA, and an empty message queue asked PeekMessageA
// many times.
//
//   richedit_probe REPORT LISTING OUT   (OUT receives "name milliseconds count" lines)

#include <windows.h>

#include <richedit.h>

#include <cstdio>
#include <string>

#include "lister/app/run_trace.h"
#include "lister/app/view_fill.h"

namespace {

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

DWORD CALLBACK ReadReport(DWORD_PTR cookie, LPBYTE buffer, LONG want, LONG* got) {
  auto* file = reinterpret_cast<std::FILE*>(cookie);
  *got = static_cast<LONG>(std::fread(buffer, 1, static_cast<std::size_t>(want), file));
  return 0;
}

double Since(LARGE_INTEGER start) {
  LARGE_INTEGER now;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

std::string ReadAll(const char* path) {
  std::string text;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return text;
  char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  LoadLibraryA("riched32.dll");
  WNDCLASSA frameClass{};
  frameClass.lpfnWndProc = FrameProc;
  frameClass.hInstance = GetModuleHandleA(nullptr);
  frameClass.lpszClassName = "RichEditProbeWnd";
  RegisterClassA(&frameClass);
  HWND frame = CreateWindowExA(0, "RichEditProbeWnd", "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 520, 480, nullptr, nullptr, frameClass.hInstance, nullptr);
  // The view's place and size in the dialog (7, 186, 317 x 99 dialog units of 9-point SimSun).
  HWND view = CreateWindowExA(0, "RICHEDIT", "",
                              WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                                  ES_NOHIDESEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
                              10, 300, 476, 161, frame, nullptr, frameClass.hInstance, nullptr);
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, 0, 0, 0, 0,
                           "\xcb\xce\xcc\xe5");
  SendMessageA(view, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageA(view, EM_EXLIMITTEXT, 0, 16777215);
  Pump();

  std::FILE* out = std::fopen(argv[3], "w");
  if (!out) return 1;

  std::string listing = ReadAll(argv[2]);
  long blocks = 0;
  LARGE_INTEGER start = Now();
  for (std::size_t at = 0; at < listing.size(); at += 4096) {
    SetWindowTextA(view, listing.substr(at, 4096).c_str());
    ++blocks;
  }
  std::fprintf(out, "showname %.1f %ld\n", Since(start), blocks);
  SetWindowTextA(view, "");
  Pump();

  long pumps = 20000;
  start = Now();
  for (long i = 0; i < pumps; ++i) Pump();
  std::fprintf(out, "pump %.1f %ld\n", Since(start), pumps);

  // The report streamed into a fresh control in one EM_STREAMIN; the same into a hidden
  // control (painting is not the cost) and into one whose scroll bar shows from the start
  // (ES_DISABLENOSCROLL: the text is laid out once, not again when the bar appears); then the
  // view's own fill (the first screenfuls, then the rest), and the destruction of the filled
  // control, which is how the view empties a long report.
  const char* ways[] = {"stream-in", "stream-in-hidden", "stream-in-bar-shown", "view-fill"};
  for (int way = 0; way < 4; ++way) {
    std::FILE* report = std::fopen(argv[1], "rb");
    if (!report) return 1;
    DWORD style = WS_CHILD | (way == 1 ? 0 : WS_VISIBLE) | ES_MULTILINE | ES_READONLY |
                  ES_AUTOVSCROLL | ES_NOHIDESEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP |
                  (way == 2 ? ES_DISABLENOSCROLL : 0);
    HWND fresh = CreateWindowExA(0, "RICHEDIT", "", style, 10, 300, 476, 161, frame, nullptr,
                                 frameClass.hInstance, nullptr);
    SendMessageA(fresh, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(fresh, EM_EXLIMITTEXT, 0, 16777215);
    Pump();
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(report);
    stream.pfnCallback = ReadReport;
    double cpu = RunTrace::ThreadMilliseconds();
    start = Now();
    if (way == 3)
      FillViewFromFile(fresh, report);
    else
      SendMessageA(fresh, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&stream));
    if (way == 1) ShowWindow(fresh, SW_SHOW);
    InvalidateRect(fresh, nullptr, TRUE);
    UpdateWindow(fresh);
    std::fprintf(out, "%s %.1f 1\n", ways[way], Since(start));
    if (way == 0 || way == 3)
      std::fprintf(out, "%s-cpu %.1f 1\n", ways[way], RunTrace::ThreadMilliseconds() - cpu);
    std::fclose(report);
    start = Now();
    DestroyWindow(fresh);
    if (way == 3) std::fprintf(out, "destroy-filled-view %.1f 1\n", Since(start));
  }
  std::fclose(out);
  DestroyWindow(frame);
  return 0;
}
