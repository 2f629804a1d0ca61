#pragma once
// The text of a window as a string, and the size that text takes in a font.
#include <windows.h>

#include <string>

std::string WindowText(HWND window);
// Width and height of `text` on one line in `font` (the default GUI font when null),
// measured on `window`'s display.
SIZE TextExtent(HWND window, HFONT font, const std::string& text);
