#pragma once
// CaptureSettings: every option of Scrivel, with its defaults, its registry form under
// HKEY_CURRENT_USER\Software\Orvanta\Scrivel Pro and the INI file an administrator can use to
// force values ("Scrivel.ini" beside the program, sections "模式" and "选项").
#include <windows.h>

#include <cstdint>

#include "capture/rules/grab_area.h"
#include "capture/rules/monitor_size.h"

constexpr char kSettingsKey[] = "Software\\Orvanta\\Scrivel Pro";
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Name of the value holding the running instance's window, and of the auto-start entry.
constexpr char kInstanceValue[] = "Scrivel Pro";
// Texts in the registry and the INI file: MAX_PATH bytes with the terminating zero.
constexpr uint32_t kSettingTextBytes = 260;

// Actions of DefaultAction's low byte; bit 8 switches the default action on.
enum : int32_t {
  kActionSaveAs = 1,
  kActionCopy = 2,
  kActionPrint = 3,
  kActionSend = 4,
  kActionSaveNext = 5,
  kActionAdjust = 6,
  kDefaultActionOn = 0x100
};

struct CaptureSettings {
  int32_t AdjustWindowWidth = 440;
  int32_t AdjustWindowHeight = 320;
  int32_t AdjustWindowMaximized = 0;
  int32_t DefaultColorMode = 0;
  int32_t AutoStart = 0;
  int32_t MouseCursor = 0;
  int32_t AutoHide = 0;
  int32_t TrayIcon = 1;
  int32_t DefaultAction = kActionSaveAs;
  int32_t HotKeyCapture = 0x002C;
  int32_t HotKeyScrivel = 0x012C;
  int32_t CaptureMode = kModeWindow;
  int32_t Timer = 0;
  int32_t Minutes = 60;
  int32_t MonitorSize = 0;
  float MonitorWidth = 32.0f;
  float MonitorHeight = 24.0f;
  int32_t Units = 0;
  char EditProgram[kSettingTextBytes] = {};
  char SendTarget[kSettingTextBytes] = {};
  char SendFilename[kSettingTextBytes] = {};
  char SavePath[kSettingTextBytes] = {};
  int32_t JPGQuality = 75;
  int32_t TIFCompression = 0;
  char SaveAsDefaultPath[kSettingTextBytes] = {};
  int32_t PrintSize = 0;
  int32_t PrintZoom = 100;
  int32_t PrintPosition = 0;
  int32_t PrintNoClip = 1;
  float PrintMarginTop = 0.0f;
  float PrintMarginLeft = 0.0f;
  float PrintMarginBottom = 0.0f;
  float PrintMarginRight = 0.0f;
  char PrintPrinterName[kSettingTextBytes] = {};
  int32_t PrintLandscape = 0;
  // Never stored.
  int32_t captureSound = 1;
  int32_t saveAsFilterIndex = 1;
  int32_t printerIndex = -1;
};

// Row `index` of the monitor-size table, the custom row holding MonitorWidth and
// MonitorHeight.
inline MonitorSizeRow MonitorRow(const CaptureSettings& settings, int32_t index) {
  return MonitorRow(index, settings.MonitorWidth, settings.MonitorHeight);
}

// Reads the registry and, when the ForceDefault rule says so, the INI file at `iniPath`.
// Stores the INI file's time as IniFileTime. `storedInstance` receives the window handle a
// running copy left in the registry (null when none). Values outside their ranges are put
// back to their defaults, so that no table is ever indexed with them.
void LoadSettings(CaptureSettings* settings, const char* iniPath, HWND* storedInstance);
// Writes every value and the instance handle `window` (null once the program ends); keeps
// or removes the auto-start entry "<programDir>Scrivel.exe -m" as AutoStart says.
void SaveSettings(const CaptureSettings& settings, const char* programDir, HWND window);
void WriteInstanceHandle(HWND window);
// Puts values outside their documented ranges back to their defaults.
void ClampSettings(CaptureSettings* settings);
