#pragma once
// The link of the About box: a window of the class "CHyperlinkWnd" that shows a text in
// blue, underlined, purple once followed, and opens its address with the shell when it is
// clicked or Space is pressed while it has the focus.
#include <windows.h>

// Replaces the static `id` of `dialog` by a link window showing the static's text (at most
// 260 bytes) at its place, with the same identifier; the link opens `address`. Registers
// the window class on first use. Null when the window cannot be made.
HWND AttachLinkWindow(HWND dialog, int id, const char* address);
