#pragma once
// The margins dialog (114) of the Print page: the four print margins in the unit of the
// Options page, stored in centimetres only when all four are numbers.
#include <windows.h>

// Runs the dialog owned by `owner`: 1 when the margins were stored, 2 when cancelled.
INT_PTR RunMarginsDialog(HWND owner);
