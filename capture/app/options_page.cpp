// The Options page (116): general switches, the two hot-key fields, the unit of lengths
// and the monitor size from which picture resolutions are derived.
#include <cstdio>

#include "capture/app/app_state.h"
#include "capture/app/main_window.h"
#include "capture/app/page_fields.h"
#include "capture/app/pages.h"
#include "capture/base/resource.h"

namespace {

// Lengths are kept in centimetres. When Units is 1 a stored length is divided by this for display
// and a typed length is multiplied by it, so 33.02 shows as 13.00 inches and a typed 13 inches is
// stored as 33.02.
constexpr float kCmPerInch = 2.54f;

// Writes the width and height of the row MonitorRow picks for MonitorSize, with two decimals, in
// the unit the Units setting currently selects.
void ShowSizes(HWND page) {
  MonitorSizeRow row = MonitorRow(process.settings, process.settings.MonitorSize);
  float divisor = process.settings.Units == 1 ? kCmPerInch : 1.0f;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", row.width / divisor);
  SetDlgItemTextA(page, IDC_MONITOR_WIDTH, text);
  std::snprintf(text, sizeof text, "%.2f", row.height / divisor);
  SetDlgItemTextA(page, IDC_MONITOR_HEIGHT, text);
}

// Units 0 checks the centimetre button and 1 checks the inch button. Both unit labels show the
// centimetre text for any value other than 1.
void ShowUnits(HWND page) {
  CheckControl(page, IDC_UNITS_CM, process.settings.Units == 0);
  CheckControl(page, IDC_UNITS_INCH, process.settings.Units == 1);
  const char* unit = process.settings.Units == 1 ? "inch" : "厘米";
  SetDlgItemTextA(page, IDC_WIDTH_UNIT, unit);
  SetDlgItemTextA(page, IDC_HEIGHT_UNIT, unit);
}

// Only list row 1 lets the user type a size. For any other row all six width and height controls
// are disabled.
void EnableSizes(HWND page) {
  BOOL custom = process.settings.MonitorSize == 1;
  for (int id : {IDC_WIDTH_LABEL, IDC_MONITOR_WIDTH, IDC_WIDTH_UNIT, IDC_HEIGHT_LABEL,
                 IDC_MONITOR_HEIGHT, IDC_HEIGHT_UNIT}) {
    EnableWindow(GetDlgItem(page, id), custom);
  }
}

// Runs once. The list is filled in kMonitorSizes order, so a list index is the same number as
// MonitorSize, which CB_SETCURSEL and CB_GETCURSEL rely on.
void OnInit(HWND page) {
  PlacePage(page);
  app.captureHotKey.Attach(GetDlgItem(page, IDC_HOTKEY_CAPTURE));
  app.showHotKey.Attach(GetDlgItem(page, IDC_HOTKEY_SHOW));
  HWND list = GetDlgItem(page, IDC_MONITOR_LIST);
  for (const MonitorSizeRow& row : kMonitorSizes) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.name));
  }
}

// ShowUnits runs before ShowSizes so the labels match the numbers. EnableSizes runs after the list
// selection is set from MonitorSize.
void OnLoad(HWND page) {
  SetNewButtonCaption("新建(&N)");
  RegisterAppHotKeys(false);
  CheckControl(page, IDC_AUTO_START, process.settings.AutoStart == 1);
  CheckControl(page, IDC_AUTO_HIDE, process.settings.AutoHide == 1);
  CheckControl(page, IDC_TRAY_ICON, process.settings.TrayIcon == 1);
  CheckControl(page, IDC_CAPTURE_SOUND, process.settings.captureSound == 1);
  ShowUnits(page);
  SendDlgItemMessageA(page, IDC_MONITOR_LIST, CB_SETCURSEL, process.settings.MonitorSize, 0);
  EnableSizes(page);
  ShowSizes(page);
}

// Clears pageInvalid first, so only failures from this pass count. Width is read before height,
// and the first bad field returns at once, which leaves both sizes and the hot keys unchanged. If
// the hot keys cannot be registered, the page is marked invalid so that it cannot be left.
void OnCommit(HWND page) {
  app.pageInvalid = false;
  process.settings.AutoStart = ControlChecked(page, IDC_AUTO_START);
  process.settings.AutoHide = ControlChecked(page, IDC_AUTO_HIDE);
  process.settings.captureSound = ControlChecked(page, IDC_CAPTURE_SOUND);
  if (process.settings.MonitorSize == 1) {
    double factor = process.settings.Units == 1 ? kCmPerInch : 1.0;
    double width = ReadDecimalControl(page, IDC_MONITOR_WIDTH);
    if (app.pageInvalid) return;
    double height = ReadDecimalControl(page, IDC_MONITOR_HEIGHT);
    if (app.pageInvalid) return;
    process.settings.MonitorWidth = static_cast<float>(width * factor);
    process.settings.MonitorHeight = static_cast<float>(height * factor);
  }
  StoreHotKeys();
  if (!RegisterAppHotKeys(true)) app.pageInvalid = true;
}

// These controls act at once rather than at commit. A unit change re-shows the stored sizes in the
// new unit. A list change counts only on CBN_SELCHANGE, and an index outside
// 0..kMonitorSizeCount-1 (such as CB_ERR, -1) is ignored.
void OnCommand(HWND page, int id, int code) {
  switch (id) {
    case IDC_TRAY_ICON:
      process.settings.TrayIcon = ControlChecked(page, IDC_TRAY_ICON);
      SetTrayIcon(process.settings.TrayIcon == 1);
      return;
    case IDC_UNITS_CM:
    case IDC_UNITS_INCH:
      process.settings.Units = id == IDC_UNITS_INCH ? 1 : 0;
      ShowUnits(page);
      ShowSizes(page);
      return;
    case IDC_MONITOR_LIST:
      if (code != CBN_SELCHANGE) return;
      {
        LRESULT row = SendDlgItemMessageA(page, IDC_MONITOR_LIST, CB_GETCURSEL, 0, 0);
        if (row < 0 || row >= kMonitorSizeCount) return;
        process.settings.MonitorSize = static_cast<int32_t>(row);
      }
      EnableSizes(page);
      ShowSizes(page);
      return;
    default:
      return;
  }
}

}  // namespace

// The page has no scroll step, so WM_HSCROLL returns FALSE here.
INT_PTR CALLBACK OptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static const PageSteps steps = {OnInit, OnLoad, OnCommit, OnCommand, nullptr};
  return RunPageStep(steps, page, message, wParam, lParam);
}
