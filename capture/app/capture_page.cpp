// The Capture page (118): capture mode, mouse cursor, the default action, timed capture and
// the colour mode of new captures. The mode, the default-action switch and the timer switch
// act at once; the rest is taken when the page is left.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>

#include "capture/app/app_state.h"
#include "capture/app/page_fields.h"
#include "capture/app/pages.h"
#include "capture/base/resource.h"
#include "imaging/raw_capture.h"

namespace {

constexpr int32_t kMinutesMin = 1;
constexpr int32_t kMinutesMax = 100000;
// The up-down control holds 16-bit positions in its classic range.
constexpr int kSpinMax = 32767;

struct ModeButton {
  int id;
  int32_t mode;
};
constexpr ModeButton kModeButtons[] = {{IDC_MODE_RECTANGLE, kModeRectangle},
                                       {IDC_MODE_WINDOW, kModeWindow},
                                       {IDC_MODE_ACTIVE_WINDOW, kModeActiveWindow},
                                       {IDC_MODE_SCREEN, kModeScreen}};

struct ActionButton {
  int id;
  int32_t action;
};
constexpr ActionButton kActionButtons[] = {
    {IDC_DEFAULT_SAVE_AS, kActionSaveAs}, {IDC_DEFAULT_SAVE_NEXT, kActionSaveNext},
    {IDC_DEFAULT_COPY, kActionCopy},      {IDC_DEFAULT_EDIT, kActionSend},
    {IDC_DEFAULT_PRINT, kActionPrint},    {IDC_DEFAULT_ADJUST, kActionAdjust}};

constexpr int kTimerControls[] = {IDC_TIMER_LABEL, IDC_MINUTES, IDC_MINUTES_SPIN, IDC_MINUTES_UNIT};

// The cursor is painted only into whole-screen and active-window captures.
void EnableMouseCursor(HWND page) {
  int32_t mode = process.settings.CaptureMode;
  EnableWindow(GetDlgItem(page, IDC_MOUSE_CURSOR),
               mode == kModeScreen || mode == kModeActiveWindow);
}

void EnableActions(HWND page) {
  BOOL on = (process.settings.DefaultAction & kDefaultActionOn) != 0;
  for (const ActionButton& button : kActionButtons) EnableWindow(GetDlgItem(page, button.id), on);
}

void EnableTimer(HWND page) {
  BOOL on = process.settings.Timer == 1;
  for (int id : kTimerControls) EnableWindow(GetDlgItem(page, id), on);
}

void OnInit(HWND page) {
  PlacePage(page);
  HWND list = GetDlgItem(page, IDC_COLOUR_MODE_LIST);
  for (const ColourModeRow& row : kColourModeTable) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.name));
  }
  SendDlgItemMessageA(page, IDC_MINUTES_SPIN, UDM_SETRANGE32, kMinutesMin, kSpinMax);
}

void OnLoad(HWND page) {
  SetNewButtonCaption("新建(&N)");
  SendDlgItemMessageA(page, IDC_COLOUR_MODE_LIST, CB_SETCURSEL, process.settings.DefaultColorMode,
                      0);
  CheckControl(page, IDC_DEFAULT_ACTION, (process.settings.DefaultAction & kDefaultActionOn) != 0);
  int32_t chosen = process.settings.DefaultAction & 0xFF;
  for (const ActionButton& button : kActionButtons) {
    CheckControl(page, button.id, button.action == chosen);
  }
  EnableActions(page);
  CheckControl(page, IDC_TIMER, process.settings.Timer == 1);
  EnableTimer(page);
  char minutes[16];
  std::snprintf(minutes, sizeof minutes, "%d", static_cast<int>(process.settings.Minutes));
  SetDlgItemTextA(page, IDC_MINUTES, minutes);
  for (const ModeButton& button : kModeButtons) {
    CheckControl(page, button.id, button.mode == process.settings.CaptureMode);
  }
  EnableMouseCursor(page);
  CheckControl(page, IDC_MOUSE_CURSOR, process.settings.MouseCursor == 1);
}

void OnCommit(HWND page) {
  app.pageInvalid = false;
  LRESULT mode = SendDlgItemMessageA(page, IDC_COLOUR_MODE_LIST, CB_GETCURSEL, 0, 0);
  if (mode >= 0 && mode < kColourModeCount)
    process.settings.DefaultColorMode = static_cast<int32_t>(mode);
  int32_t action = 0;
  for (const ActionButton& button : kActionButtons) {
    if (ControlChecked(page, button.id)) action = button.action;
  }
  if (ControlChecked(page, IDC_DEFAULT_ACTION)) action |= kDefaultActionOn;
  process.settings.DefaultAction = action;
  process.settings.MouseCursor = ControlChecked(page, IDC_MOUSE_CURSOR);
  process.settings.Timer = ControlChecked(page, IDC_TIMER);
  bool valid = false;
  int32_t minutes = ReadIntegerControl(page, IDC_MINUTES, kMinutesMin, kMinutesMax, true, &valid);
  if (valid) process.settings.Minutes = minutes;
}

void OnCommand(HWND page, int id, int code) {
  if (code != BN_CLICKED) return;
  for (const ModeButton& button : kModeButtons) {
    if (button.id == id && ControlChecked(page, id)) {
      process.settings.CaptureMode = button.mode;
      EnableMouseCursor(page);
    }
  }
  if (id == IDC_DEFAULT_ACTION) {
    if (ControlChecked(page, id)) {
      process.settings.DefaultAction |= kDefaultActionOn;
    } else {
      process.settings.DefaultAction &= ~kDefaultActionOn;
    }
    EnableActions(page);
  } else if (id == IDC_TIMER) {
    process.settings.Timer = ControlChecked(page, id);
    EnableTimer(page);
  }
}

}  // namespace

INT_PTR CALLBACK CapturePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static const PageSteps steps = {OnInit, OnLoad, OnCommit, OnCommand, nullptr};
  return RunPageStep(steps, page, message, wParam, lParam);
}
