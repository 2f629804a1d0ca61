#pragma once
// The process-wide state of Scrivel: one record, owned by WinMain, living for the whole run.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>

#include "capture/app/hot_key_entry.h"
#include "capture/base/settings.h"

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
  HINSTANCE instance = nullptr;
  HWND mainWindow = nullptr;
  char programDir[MAX_PATH] = {};
  char helpPath[MAX_PATH + 16] = {};
  char iniPath[MAX_PATH + 16] = {};
  HFONT messageFont = nullptr;
  HFONT boldMessageFont = nullptr;
  HFONT menuFont = nullptr;
  LOGPALETTE* sharedPalette = nullptr;
  UINT wheelMessage = 0;
  HMENU trayMenuResource = nullptr;
  HMENU trayMenu = nullptr;
  HWND tabs = nullptr;
  // The 16-pixel images of bitmap 203: tab images and the action buttons' images.
  HIMAGELIST images = nullptr;
  HWND pages[kPageCount] = {};
  int currentTab = 0;
  bool pageInvalid = false;
  bool imagePending = false;
  bool startHidden = false;
  int32_t timerCount = 0;
  bool helpPopupPending = false;
  CaptureSettings settings;
  HotKeyEntry captureHotKey{HOTKEY_CAPTURE};
  HotKeyEntry showHotKey{HOTKEY_SHOW};
};

extern AppState app;
