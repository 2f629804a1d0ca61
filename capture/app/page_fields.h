#pragma once
// The controls the tab pages share: check boxes, and number fields read by the integer and
// decimal rules, which report bad input with message 12, select the field and mark the page
// invalid so that it cannot be left.
#include <windows.h>

#include <cstdint>

void CheckControl(HWND page, int id, bool on);
int32_t ControlChecked(HWND page, int id);
// The integer in min..max typed into field `id`. On bad input `pageInvalid` is set and,
// when `report` is, message 12 names the text and the field gets the focus with its text
// selected. Returns what was parsed; *valid (when given) tells whether it can be used.
int32_t ReadIntegerControl(HWND page, int id, int32_t min, int32_t max, bool report,
                           bool* valid = nullptr);
// The decimal fraction typed into field `id`; on bad input the report above, the page
// marked, and kInvalidDecimal.
double ReadDecimalControl(HWND page, int id);
// The open-file dialog of a page's browse button: filter 1 of `filters`, an empty name. The
// chosen path goes into `setting` (`bytes` long) and into field `id`; false when cancelled.
bool BrowseIntoField(HWND page, int id, const char* filters, DWORD flags, char* setting,
                     DWORD bytes);
