#include <windows.h>

#include <commctrl.h>

#include "capture/app/app_state.h"
#include "capture/app/pages.h"
#include "capture/app/resource.h"

void PlacePage(HWND page) {
  RECT area{};
  GetClientRect(app.tabs, &area);
  SendMessageA(app.tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  MapWindowPoints(app.tabs, GetParent(page), reinterpret_cast<POINT*>(&area), 2);
  SetWindowPos(page, HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE);
}

void SetNewButtonCaption(const char* caption) {
  SetDlgItemTextA(app.mainWindow, IDC_NEW, caption);
}

// The Send page so far only takes its place and sets the caption of button 1002; its
// controls are bound in a file of its own as they come.
INT_PTR CALLBACK BasicPageProc(HWND page, UINT message, WPARAM, LPARAM) {
  static const char* const kCaptions[kPageCount] = {"新建(&N)", "新建(&N)",   "新建(&N)",
                                                    "保存(&S)", "发送到(&T)", "打印(&P)"};
  switch (message) {
    case WM_INITDIALOG:
      PlacePage(page);
      return TRUE;
    case WM_PAGELOAD:
      for (int i = 0; i < kPageCount; ++i) {
        if (app.pages[i] == page) SetNewButtonCaption(kCaptions[i]);
      }
      return TRUE;
    case WM_PAGECOMMIT:
      app.pageInvalid = false;
      return TRUE;
    default:
      return FALSE;
  }
}
