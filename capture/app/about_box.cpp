#include "capture/app/about_box.h"

#include "capture/app/app_state.h"

namespace {

constexpr int kAboutDialog = 107;
constexpr int kTitleLine = 1200;
constexpr int kHelpButton = 1201;

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, kTitleLine, WM_SETFONT,
                          reinterpret_cast<WPARAM>(app.boldMessageFont), FALSE);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == kHelpButton) {
        WinHelpA(dialog, app.helpPath, HELP_FINDER, 0);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowAboutBox(HWND owner) {
  DialogBoxParamA(app.instance, MAKEINTRESOURCEA(kAboutDialog), owner, AboutProc, 0);
}
