#pragma once
// The main window's own state: tabs, pages, tray, timers and the hot-key entries. One record,
// owned by WinMain, living for the whole run; what the other parts share is ProcessState.
#include <windows.h>

#include <cstdint>

#include "capture/app/hot_key_entry.h"
#include "capture/base/process_state.h"

// Private messages of the main window and its pages.
constexpr UINT WM_TRAYNOTIFY = WM_USER + 1;
constexpr UINT WM_SHOWPAGE = WM_USER + 2;
constexpr UINT WM_PAGECOMMIT = 0x8016;
constexpr UINT WM_PAGELOAD = 0x8017;

constexpr int HOTKEY_CAPTURE = 111;
constexpr int HOTKEY_SHOW = 112;
// Carried in the main window's user data; a stored handle is a running Scrivel only if
// its window carries this value.
constexpr LONG_PTR INSTANCE_MARKER = static_cast<LONG_PTR>(static_cast<int32_t>(0xA3B48F19u));
constexpr int kPageCount = 6;

struct AppState {
  char helpPath[MAX_PATH + 16] = {};
  char iniPath[MAX_PATH + 16] = {};
  HMENU trayMenuResource = nullptr;
  HMENU trayMenu = nullptr;
  HWND tabs = nullptr;
  HWND pages[kPageCount] = {};
  int currentTab = 0;
  bool pageInvalid = false;
  bool imagePending = false;
  bool startHidden = false;
  int32_t timerCount = 0;
  bool helpPopupPending = false;
  HotKeyEntry captureHotKey{HOTKEY_CAPTURE};
  HotKeyEntry showHotKey{HOTKEY_SHOW};
};

extern AppState app;
