// The Actions page (102): the preview of the current picture, its size and colour mode,
// and the action buttons.
#include <cstdio>

#include "capture/actions/adjust_dialog.h"
#include "capture/actions/run_action.h"
#include "capture/app/action_buttons.h"
#include "capture/app/adjust_preview.h"
#include "capture/app/app_state.h"
#include "capture/app/main_window.h"
#include "capture/app/pages.h"
#include "capture/base/resource.h"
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

// After a button's action: hide when asked to, and the picture is no longer pending.
void AfterButton(int32_t result) {
  if (result != 0) return;
  if (process.settings.AutoHide == 1) ShowMainWindow(-2);
  app.imagePending = false;
}

// The Adjust dialog is modal: the hot keys are released while it is open, so that no
// capture starts over it.
void AdjustPicture(bool autoTrim) {
  app.captureHotKey.Unregister();
  app.showHotKey.Unregister();
  if (OpenAdjust(autoTrim) == IDOK) app.imagePending = true;
  app.captureHotKey.Register();
  app.showHotKey.Register();
}

void OnCommand(int id) {
  switch (id) {
    case IDC_SAVE_AS:
      AfterButton(SaveAs());
      return;
    case IDC_COPY:
      AfterButton(CopyPicture());
      return;
    case IDC_PRINT:
      AfterButton(PrintPicture());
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
    case IDC_ADJUST:
    case IDC_AUTO_TRIM:
      if (!HavePicture()) return;
      AdjustPicture(id == IDC_AUTO_TRIM);
      ShowMainWindow(0);
      return;
    default:
      return;
  }
}

}  // namespace

void RefreshActionsPage() {
  if (actionsPage) LoadLabels(actionsPage);
}

INT_PTR CALLBACK ActionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      actionsPage = page;
      PlacePage(page);
      AttachActionButtonImages(page);
      AttachPreview(page);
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
    default:
      return FALSE;
  }
}
