#include "capture/app/about_box.h"

#include "capture/app/app_state.h"
#include "capture/app/link_window.h"
#include "capture/base/resource.h"

namespace {

// The maker's page. The reserved ".example" domain keeps the address our own: it can never
// lead to somebody else's site.
constexpr char kMakerAddress[] = "http://www.orvanta.example/scrivel/";

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, IDC_ABOUT_TITLE, WM_SETFONT,
                          reinterpret_cast<WPARAM>(process.boldMessageFont), FALSE);
      AttachLinkWindow(dialog, IDC_ABOUT_LINK, kMakerAddress);
      // The link comes first in the tab order; the focus still starts on "确定".
      SetFocus(GetDlgItem(dialog, IDOK));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDC_ABOUT_HELP) {
        WinHelpA(dialog, app.helpPath, HELP_FINDER, 0);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowAboutBox(HWND owner) {
  DialogBoxParamA(process.instance, MAKEINTRESOURCEA(IDD_ABOUT), owner, AboutProc, 0);
}
