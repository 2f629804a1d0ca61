#include "get_current_cursor.h"

namespace {

HCURSOR Arrow() {
  return LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
}

}  // namespace

extern "C" BOOLEAN WINAPI GetCurrentCursor(HCURSOR* cursor, int* x, int* y) {
  if (!cursor || !x || !y) return FALSE;
  CURSORINFO info{};
  info.cbSize = sizeof info;
  if (!GetCursorInfo(&info) || !(info.flags & CURSOR_SHOWING)) return FALSE;
  // A copy (CopyCursor is CopyIcon), so that the picture keeps the cursor even if its owner
  // changes it meanwhile. Where the shown cursor cannot be copied (Wine keeps cursors per
  // process, so another program's cursor is not ours to copy), the standard arrow stands in.
  HCURSOR copy = info.hCursor ? CopyIcon(info.hCursor) : nullptr;
  if (!copy) copy = CopyIcon(Arrow());
  if (!copy) return FALSE;
  *cursor = copy;
  *x = info.ptScreenPos.x;
  *y = info.ptScreenPos.y;
  return TRUE;
}
