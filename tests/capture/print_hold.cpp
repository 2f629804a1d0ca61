// print_hold.dll: holds Scrivel's print cancel dialog still until the user's click on it has
// arrived, so that a test can cancel a print that would otherwise end before the click.
// Loaded into every GUI thread by the global hook that print_hold_probe.exe sets: when a
// window titled "Scrivel Pro" with a "取消" button and a text about printing is shown, the
// thread waits (at most kHoldMs) until a left-button release is queued for it, then goes on
// with the click still in its queue.
#include <windows.h>

#include <cstring>

namespace {

constexpr DWORD kHoldMs = 30000;

bool HasChildText(HWND window, int id, const char* text) {
  char buffer[128] = {};
  HWND child = id ? GetDlgItem(window, id) : nullptr;
  if (id && !child) return false;
  if (child) {
    GetWindowTextA(child, buffer, sizeof buffer);
    return std::strcmp(buffer, text) == 0;
  }
  for (child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    GetWindowTextA(child, buffer, sizeof buffer);
    if (std::strstr(buffer, text)) return true;
  }
  return false;
}

bool IsPrintCancelDialog(HWND window) {
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  return std::strcmp(title, "Scrivel Pro") == 0 && HasChildText(window, IDCANCEL, "取消") &&
         HasChildText(window, 0, "正进行打印");
}

void HoldUntilClicked() {
  const DWORD start = GetTickCount();
  MSG message;
  while (GetTickCount() - start < kHoldMs) {
    if (PeekMessageA(&message, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE | PM_NOYIELD)) {
      return;
    }
    Sleep(10);
  }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK HoldProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (call->message == WM_WINDOWPOSCHANGED) {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(call->lParam);
      if ((position->flags & SWP_SHOWWINDOW) && IsPrintCancelDialog(call->hwnd)) {
        HoldUntilClicked();
      }
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
