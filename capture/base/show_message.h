#pragma once
// Every message box of Scrivel: a string-table text formatted printf-style into at most
// 1024 bytes, owned by the main window, captioned "Scrivel Pro".
#include <windows.h>

int ShowMessage(UINT id, UINT flags, ...);
// The same box for a text that is already formatted (the image library's two messages).
int ShowMessageText(const char* text, UINT flags);
