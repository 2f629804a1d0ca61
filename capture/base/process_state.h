#pragma once
// What every part of Scrivel shares of the running process: the instance, the main window
// that owns every dialog and message box, the program's folder, the fonts, palette and image
// list made at start-up, and the settings. Filled by WinMain; the main window's own state
// (tabs, pages, tray, timers, hot keys) stays with the window.
#include <windows.h>

#include <commctrl.h>

#include "capture/base/settings.h"

struct ProcessState {
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  char programDir[MAX_PATH] = {};
  HFONT messageFont = nullptr;
  HFONT boldMessageFont = nullptr;
  HFONT menuFont = nullptr;
  LOGPALETTE* sharedPalette = nullptr;
  UINT wheelMessage = 0;
  // The tab images and the action buttons' images: bitmap 203 (16 pixels) or, on a screen of
  // high resolution, bitmap 204 (32 pixels).
  HIMAGELIST images = nullptr;
  CaptureSettings settings;
};

extern ProcessState process;
