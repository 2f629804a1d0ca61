/*
 * Implements the controls the pages share. Check boxes map BST_CHECKED to 1 and every other state
 * to 0. The number readers copy a field's text into a bounded, zeroed buffer and pass it to the
 * number-field rules. Both readers set app.pageInvalid on bad input but never clear it, so a
 * commit step clears it first and checks it after each read.
 */
#include "capture/app/page_fields.h"

#include <commdlg.h>

#include "capture/app/app_state.h"
#include "capture/base/resource.h"
#include "capture/base/show_message.h"
#include "capture/rules/number_field.h"

namespace {

// Selecting the whole text (EM_SETSEL 0, -1) in the focused field lets the user type over the bad
// value directly.
void ReportInvalid(HWND page, int id, const char* text) {
  ShowMessage(IDS_INVALID_NUMBER, MB_OK | MB_ICONERROR, text);
  HWND field = GetDlgItem(page, id);
  SetFocus(field);
  SendMessageA(field, EM_SETSEL, 0, -1);
}

}  // namespace

void CheckControl(HWND page, int id, bool on) {
  CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
}

int32_t ControlChecked(HWND page, int id) {
  return IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0;
}

// GetDlgItemTextA truncates text longer than kIntegerFieldChars before parsing. field.value is
// returned even when invalid, so callers check pageInvalid or *valid.
int32_t ReadIntegerControl(HWND page, int id, int32_t min, int32_t max, bool report, bool* valid) {
  char text[kIntegerFieldChars + 1] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  IntegerField field = ReadIntegerField(text, min, max);
  if (valid) *valid = field.valid;
  if (!field.valid) {
    app.pageInvalid = true;
    if (report) ReportInvalid(page, id, text);
  }
  return field.value;
}

double ReadDecimalControl(HWND page, int id) {
  char text[kDecimalFieldChars + 1] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  double value = kInvalidDecimal;
  if (!ReadDecimalField(text, &value)) {
    app.pageInvalid = true;
    ReportInvalid(page, id, text);
  }
  return value;
}

bool BrowseIntoField(HWND page, int id, const char* filters, DWORD flags, char* setting,
                     DWORD bytes) {
  char name[kSettingTextBytes] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = page;
  dialog.lpstrFilter = filters;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name;
  dialog.nMaxFile = sizeof name;
  dialog.Flags = flags;
  // On cancel the function returns false with `setting` and the field unchanged. lstrcpynA copies
  // at most bytes-1 characters and always terminates the result.
  if (!GetOpenFileNameA(&dialog)) return false;
  lstrcpynA(setting, name, static_cast<int>(bytes));
  SetDlgItemTextA(page, id, setting);
  return true;
}
