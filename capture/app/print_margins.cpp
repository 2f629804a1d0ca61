#include "capture/app/print_margins.h"

#include <cstdio>
#include <iterator>

#include "capture/app/app_state.h"
#include "capture/app/page_fields.h"
#include "capture/base/resource.h"

namespace {

constexpr double kCmPerInch = 2.54;

struct MarginField {
  int id;
  int unitId;
  float CaptureSettings::*value;
};
// In the order the fields are read: top, left, bottom, right.
constexpr MarginField kFields[] = {
    {IDC_MARGIN_TOP, IDC_MARGIN_TOP_UNIT, &CaptureSettings::PrintMarginTop},
    {IDC_MARGIN_LEFT, IDC_MARGIN_LEFT_UNIT, &CaptureSettings::PrintMarginLeft},
    {IDC_MARGIN_BOTTOM, IDC_MARGIN_BOTTOM_UNIT, &CaptureSettings::PrintMarginBottom},
    {IDC_MARGIN_RIGHT, IDC_MARGIN_RIGHT_UNIT, &CaptureSettings::PrintMarginRight}};

double UnitFactor() {
  return process.settings.Units == 1 ? kCmPerInch : 1.0;
}

void OnInit(HWND dialog) {
  const char* unit = process.settings.Units == 1 ? "inch" : "厘米";
  for (const MarginField& field : kFields) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", process.settings.*field.value / UnitFactor());
    SetDlgItemTextA(dialog, field.id, text);
    SetDlgItemTextA(dialog, field.unitId, unit);
  }
}

// Stores the four margins when every field holds a number; otherwise the first field that
// does not is reported and selected, and nothing changes.
bool OnOk(HWND dialog) {
  double values[std::size(kFields)] = {};
  // The fields' reader marks the page under the dialog; a refused margin is not the page's.
  const bool pageWasInvalid = app.pageInvalid;
  for (size_t i = 0; i < std::size(kFields); ++i) {
    app.pageInvalid = false;
    values[i] = ReadDecimalControl(dialog, kFields[i].id);
    if (app.pageInvalid) {
      app.pageInvalid = pageWasInvalid;
      return false;
    }
  }
  app.pageInvalid = pageWasInvalid;
  for (size_t i = 0; i < std::size(kFields); ++i) {
    process.settings.*kFields[i].value = static_cast<float>(values[i] * UnitFactor());
  }
  return true;
}

INT_PTR CALLBACK MarginsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && OnOk(dialog)) EndDialog(dialog, 1);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 2);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR RunMarginsDialog(HWND owner) {
  return DialogBoxParamA(process.instance, MAKEINTRESOURCEA(IDD_PRINT_MARGINS), owner, MarginsProc,
                         0);
}
