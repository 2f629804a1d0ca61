#pragma once
// The main window: a modeless dialog with a tab control of six pages, the tray icon, the
// two system-wide hot keys, the minute timer and every road into a capture.
#include <windows.h>

// Creates the main window (resource 101) with its pages; null on failure.
HWND CreateMainWindow();
// n = -2 hide, -1 show keeping the tab, 0..5 show on tab n; false when a page refused its
// input.
bool ShowMainWindow(int n);
// False when the user keeps an adjusted picture no action has used yet.
bool ConfirmDiscard();
// Registers both hot keys when `report` is set; a key that cannot be registered is
// reported, cleared to "(无)" and the Options tab opens so that the user picks another.
bool RegisterAppHotKeys(bool report);
void StoreHotKeys();
void SetTrayIcon(bool on);
void SaveAllSettings();
