#pragma once
// The cursor library's one export. On success *cursor is a copy of the cursor now shown,
// which the caller owns and destroys with DestroyCursor, and *x, *y the screen position of
// its hot spot; false when no cursor is shown or it cannot be copied.
#include <windows.h>

extern "C" BOOLEAN WINAPI GetCurrentCursor(HCURSOR* cursor, int* x, int* y);
