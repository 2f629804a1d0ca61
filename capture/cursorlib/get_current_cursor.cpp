#include "get_current_cursor.h"

extern "C" BOOLEAN WINAPI GetCurrentCursor(HCURSOR* cursor, int* x, int* y) {
  if (!cursor || !x || !y) return FALSE;
  CURSORINFO info{};
  info.cbSize = sizeof info;
  if (!GetCursorInfo(&info) || !(info.flags & CURSOR_SHOWING) || !info.hCursor) return FALSE;
  // A copy, so that the picture keeps the cursor even if its owner changes it meanwhile.
  HCURSOR copy = reinterpret_cast<HCURSOR>(CopyImage(info.hCursor, IMAGE_CURSOR, 0, 0, 0));
  if (!copy) return FALSE;
  *cursor = copy;
  *x = info.ptScreenPos.x;
  *y = info.ptScreenPos.y;
  return TRUE;
}
