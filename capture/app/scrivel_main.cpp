// Scrivel Pro: the screen-capture program. It lives behind a tray icon and wakes on its
// hot keys; "-m" anywhere on the command line (or any show command other than
// SW_SHOWNORMAL) starts it with the main window hidden. A second start shows the running
// copy's window and ends.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <cstring>

#include "capture/actions/print_printers.h"
#include "capture/actions/send_targets.h"
#include "capture/app/app_state.h"
#include "capture/app/main_window.h"
#include "capture/base/resource.h"
#include "capture/base/show_message.h"
#include "capture/grab/capture_engine.h"
#include "imaging/colour_tables.h"
#include "imaging/save_picture.h"

// The window-level state: paths, hot keys and tray menu; Shutdown detaches its two hot keys and
// destroys its tray menu resource.
AppState app;

namespace {

constexpr int kPaletteEntries = 256;

// Keeps the module path up to and including its last backslash, so "X:\Tools\Scrivel.exe" gives
// "X:\Tools\". The help and INI paths are that folder plus a file name. A failed
// GetModuleFileNameA, or one that filled the whole buffer and so may be truncated, empties the
// path, and both files are then looked for by bare name.
void SetProgramPaths() {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) path[0] = '\0';
  if (char* slash = std::strrchr(path, '\\')) slash[1] = '\0';
  size_t used = std::strlen(path);
  if (used > 0 && path[used - 1] != '\\' && used + 1 < sizeof path) std::strcat(path, "\\");
  lstrcpynA(process.programDir, path, sizeof process.programDir);
  lstrcpyA(app.helpPath, process.programDir);
  lstrcatA(app.helpPath, "Scrivel.hlp");
  lstrcpyA(app.iniPath, process.programDir);
  lstrcatA(app.iniPath, "Scrivel.ini");
}

// The three fonts are built from the system's message and menu fonts; Shutdown deletes all three.
void CreateFonts() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  process.messageFont = CreateFontIndirectA(&metrics.lfMessageFont);
  LOGFONTA bold = metrics.lfMessageFont;
  bold.lfWeight = FW_BOLD;
  process.boldMessageFont = CreateFontIndirectA(&bold);
  process.menuFont = CreateFontIndirectA(&metrics.lfMenuFont);
}

// A running copy is trusted only through the marker in its window.
bool IsRunningInstance(HWND window) {
  // The handle comes from the registry and may be stale or now name another program's window, so
  // it must still be a window and carry the marker WinMain stores in GWLP_USERDATA.
  return window && IsWindow(window) && GetWindowLongPtrA(window, GWLP_USERDATA) == INSTANCE_MARKER;
}

void ReportSaveMessage(const char* text) {
  ShowMessageText(text, MB_OK | MB_ICONERROR);
}

// Runs both when the main window cannot be created and after the message loop ends; the palette
// pointer is cleared once freed.
void Shutdown() {
  process.mainWindow = nullptr;
  SaveAllSettings();
  app.captureHotKey.Detach();
  app.showHotKey.Detach();
  ReleasePrinters();
  ReleaseSendTargets();
  DeleteObject(process.messageFont);
  DeleteObject(process.boldMessageFont);
  DeleteObject(process.menuFont);
  if (app.trayMenuResource) DestroyMenu(app.trayMenuResource);
  std::free(process.sharedPalette);
  process.sharedPalette = nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  process.instance = instance;
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  // LOGPALETTE already holds one entry, so 255 more are added to make 256.
  process.sharedPalette = static_cast<LOGPALETTE*>(
      std::calloc(1, sizeof(LOGPALETTE) + (kPaletteEntries - 1) * sizeof(PALETTEENTRY)));
  if (!process.sharedPalette) return 0;
  process.sharedPalette->palVersion = 0x300;
  process.sharedPalette->palNumEntries = kPaletteEntries;
  nearestTable16();
  nearestTable256();
  process.wheelMessage = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
  SetProgramPaths();
  CreateFonts();
  SetSaveMessageHook(ReportSaveMessage);
  if (!RegisterOverlayClass(instance)) return 0;
  app.trayMenuResource = LoadMenuA(instance, MAKEINTRESOURCEA(IDM_TRAY));
  app.trayMenu = GetSubMenu(app.trayMenuResource, 0);
  // Item 1 is counted by position, not by command id, and becomes the tray menu's bold default
  // item.
  SetMenuDefaultItem(app.trayMenu, 1, TRUE);

  HWND running = nullptr;
  // Settings are loaded, and the INI file's time is stored, before the running-copy check, so a
  // second start does this too before it ends.
  LoadSettings(&process.settings, app.iniPath, &running);
  if (IsRunningInstance(running)) {
    ShowWindow(running, SW_SHOWNORMAL);
    SetForegroundWindow(running);
    return 0;
  }

  BuildSendTargets();
  // SW_SHOWDEFAULT is what a start without show information (a command line) passes: it
  // asks for the normal window, not a hidden one.
  bool normalShow = showCommand == SW_SHOWNORMAL || showCommand == SW_SHOWDEFAULT;
  app.startHidden = !normalShow || std::strstr(commandLine, "-m") != nullptr;
  HWND window = CreateMainWindow();
  if (!window) {
    Shutdown();
    return 0;
  }
  // The marker and the registry handle are what a later start checks to find this window.
  SetWindowLongPtrA(window, GWLP_USERDATA, INSTANCE_MARKER);
  WriteInstanceHandle(window);
  HMENU systemMenu = GetSystemMenu(window, FALSE);
  AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(systemMenu, MF_STRING, IDC_EXIT, "退出 Scrivel Pro");

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Keyboard navigation for the main window's controls is handled by IsDialogMessageA, and such
    // messages must not be translated and dispatched a second time.
    if (process.mainWindow && IsDialogMessageA(process.mainWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  Shutdown();
  return 0;
}
