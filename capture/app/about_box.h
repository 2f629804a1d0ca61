#pragma once
// The About box (resource 107), modal over the main window.
#include <windows.h>

void ShowAboutBox(HWND owner);
