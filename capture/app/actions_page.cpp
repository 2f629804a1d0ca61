// The Actions page (102): the preview of the current picture, its size and colour mode,
// and the action buttons.
#include <cstdio>

#include "capture/actions/run_action.h"
#include "capture/app/action_buttons.h"
#include "capture/app/app_state.h"
#include "capture/app/main_window.h"
#include "capture/app/pages.h"
#include "capture/app/resource.h"
#include "capture/grab/capture_engine.h"

namespace {

HWND actionsPage = nullptr;

void LoadLabels(HWND page) {
  char size[32] = "-";
  const char* mode = "-";
  if (HavePicture()) {
    std::snprintf(size, sizeof size, "%d x %d", capture.dib.header->biWidth,
                  capture.dib.header->biHeight);
    if (capture.currentMode >= 0 && capture.currentMode < kColourModeCount) {
      mode = kColourModeTable[capture.currentMode].name;
    }
  }
  SetDlgItemTextA(page, IDC_SIZE_LABEL, size);
  SetDlgItemTextA(page, IDC_COLOUR_MODE_LABEL, mode);
  InvalidateRect(GetDlgItem(page, IDC_PREVIEW), nullptr, TRUE);
}

// The picture scaled down (never up) into the preview box, keeping its proportions.
void DrawPreview(const DRAWITEMSTRUCT* item) {
  RECT box = item->rcItem;
  FillRect(item->hDC, &box, GetSysColorBrush(COLOR_BTNFACE));
  if (!HavePicture()) return;
  const BitmapInfoHeader* header = capture.dib.header;
  int boxWidth = box.right - box.left;
  int boxHeight = box.bottom - box.top;
  int width = header->biWidth;
  int height = header->biHeight;
  if (width > boxWidth || height > boxHeight) {
    if (static_cast<int64_t>(width) * boxHeight > static_cast<int64_t>(height) * boxWidth) {
      height = static_cast<int>(static_cast<int64_t>(height) * boxWidth / width);
      width = boxWidth;
    } else {
      width = static_cast<int>(static_cast<int64_t>(width) * boxHeight / height);
      height = boxHeight;
    }
  }
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  SetStretchBltMode(item->hDC, HALFTONE);
  StretchDIBits(item->hDC, box.left + (boxWidth - width) / 2, box.top + (boxHeight - height) / 2,
                width, height, 0, 0, header->biWidth, header->biHeight, capture.dib.pixels,
                reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, SRCCOPY);
}

// After a button's action: hide when asked to, and the picture is no longer pending.
void AfterButton(int32_t result) {
  if (result != 0) return;
  if (app.settings.AutoHide == 1) ShowMainWindow(-2);
  app.imagePending = false;
}

void OnCommand(int id) {
  switch (id) {
    case IDC_SAVE_AS:
      AfterButton(SaveAs());
      return;
    case IDC_COPY:
      AfterButton(CopyPicture());
      return;
    case IDC_EDIT:
      AfterButton(EditOrSend());
      return;
    case IDC_SAVE_NEXT: {
      if (capture.seriesSaved) return;  // one picture enters the series once
      int32_t result = SaveNext();
      AfterButton(result);
      if (result == 0) capture.seriesSaved = true;
      return;
    }
    default:
      return;
  }
}

}  // namespace

void RefreshActionsPage() {
  if (actionsPage) LoadLabels(actionsPage);
}

INT_PTR CALLBACK ActionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      actionsPage = page;
      PlacePage(page);
      AttachActionButtonImages(page);
      // Print and adjust are not offered by this version.
      for (int id : {IDC_ADJUST, IDC_AUTO_TRIM, IDC_PRINT}) {
        EnableWindow(GetDlgItem(page, id), FALSE);
      }
      return TRUE;
    case WM_PAGELOAD:
      SetNewButtonCaption("新建(&N)");
      LoadLabels(page);
      RefreshEditButtonImage(page);
      return TRUE;
    case WM_PAGECOMMIT:
      app.pageInvalid = false;
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_DRAWITEM:
      if (wParam == IDC_PREVIEW) DrawPreview(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    default:
      return FALSE;
  }
}
