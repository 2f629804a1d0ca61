/*
 * Provides the frame shared by the settings pages. It places a page inside the tab control, sets
 * the main window's New button caption, and routes dialog messages to a page's PageSteps.
 */
#include <windows.h>

#include <commctrl.h>

#include "capture/app/app_state.h"
#include "capture/app/pages.h"
#include "capture/base/resource.h"

// TCM_ADJUSTRECT with FALSE shrinks the tab control's client rectangle to its display area. Both
// corners are then mapped into the page's parent, and only the top-left corner moves the page,
// since its size is kept.
void PlacePage(HWND page) {
  RECT area{};
  GetClientRect(app.tabs, &area);
  SendMessageA(app.tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  MapWindowPoints(app.tabs, GetParent(page), reinterpret_cast<POINT*>(&area), 2);
  SetWindowPos(page, HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE);
}

void SetNewButtonCaption(const char* caption) {
  SetDlgItemTextA(process.mainWindow, IDC_NEW, caption);
}

// Returns TRUE only when a step exists and ran. For WM_COMMAND the id comes from LOWORD(wParam)
// and the notification code from HIWORD(wParam).
INT_PTR RunPageStep(const PageSteps& steps, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  void (*step)(HWND) = nullptr;
  switch (message) {
    case WM_INITDIALOG:
      step = steps.init;
      break;
    case WM_PAGELOAD:
      step = steps.load;
      break;
    case WM_PAGECOMMIT:
      step = steps.commit;
      break;
    case WM_COMMAND:
      if (!steps.command) return FALSE;
      steps.command(page, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HSCROLL:
      if (!steps.scroll) return FALSE;
      steps.scroll(page, reinterpret_cast<HWND>(lParam));
      return TRUE;
    default:
      return FALSE;
  }
  if (!step) return FALSE;
  step(page);
  return TRUE;
}
