#include "capture/app/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include "capture/actions/adjust_dialog.h"
#include "capture/actions/run_action.h"
#include "capture/actions/send_targets.h"
#include "capture/app/about_box.h"
#include "capture/app/action_trace.h"
#include "capture/app/app_state.h"
#include "capture/app/pages.h"
#include "capture/base/resource.h"
#include "capture/base/show_message.h"
#include "capture/grab/capture_engine.h"
#include "common/win/small_icon.h"

namespace {

constexpr UINT_PTR kMinuteTimer = 4096;
constexpr UINT kMinuteMs = 60000;
constexpr UINT kTrayIconId = 1025;

struct PageRow {
  const char* text;
  int image;
  int resource;
  DLGPROC proc;
};

const PageRow kPages[kPageCount] = {
    {"动作 ", 0, IDD_PAGE_ACTIONS, ActionsPageProc},
    {"选项 ", 1, IDD_PAGE_OPTIONS, OptionsPageProc},
    {"抓取 ", 9, IDD_PAGE_CAPTURE, CapturePageProc},
    {"保存 ", 6, IDD_PAGE_SAVE, SavePageProc},
    {"发送 ", 10, IDD_PAGE_SEND, SendPageProc},
    {"打印 ", 3, IDD_PAGE_PRINT, PrintPageProc},
};

// Button 1002 on the Save, Send and Print tabs runs that tab's action on the Actions page.
struct TabCommand {
  int tab;
  int command;
};
constexpr TabCommand kTabCommands[] = {{3, IDC_SAVE_AS}, {4, IDC_EDIT}, {5, IDC_PRINT}};

WNDPROC tabsOldProc = nullptr;

// The tab control takes the arrow keys only, so that Tab and Enter keep moving through
// the dialog.
LRESULT CALLBACK TabsProc(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_WANTARROWS;
  return CallWindowProcA(tabsOldProc, tabs, message, wParam, lParam);
}

void CommitCurrentPage() {
  SendMessageA(app.pages[app.currentTab], WM_PAGECOMMIT, 0, 0);
}

void SetResult(HWND window, LONG_PTR result) {
  SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
}

// From 144 dots per inch on, where the dialogs are half as large again or more, the images
// drawn on 32 pixels: 16-pixel ones would look small beside the text.
constexpr int kBaseDpi = 96;
constexpr int kLargeImagesDpi = 144;

void BuildTabs(HWND window) {
  app.tabs = GetDlgItem(window, IDC_TABS);
  tabsOldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(app.tabs, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TabsProc)));
  HDC screen = GetDC(window);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(window, screen);
  const bool large = dpi >= kLargeImagesDpi;
  process.images = ImageList_LoadImageA(
      process.instance, MAKEINTRESOURCEA(large ? IDB_IMAGES_LARGE : IDB_IMAGES), large ? 32 : 16, 0,
      RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
  SendMessageA(app.tabs, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(process.images));
  // The padding around a tab's text grows with the text.
  SendMessageA(app.tabs, TCM_SETPADDING, 0,
               MAKELPARAM(MulDiv(4, dpi, kBaseDpi), MulDiv(3, dpi, kBaseDpi)));
  for (int i = 0; i < kPageCount; ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<char*>(kPages[i].text);
    item.iImage = kPages[i].image;
    SendMessageA(app.tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  for (int i = 0; i < kPageCount; ++i) {
    app.pages[i] = CreateDialogParamA(process.instance, MAKEINTRESOURCEA(kPages[i].resource),
                                      window, kPages[i].proc, 0);
  }
}

void OnInitDialog(HWND window) {
  process.mainWindow = window;
  SetClassLongPtrA(
      window, GCLP_HICON,
      reinterpret_cast<LONG_PTR>(LoadIconA(process.instance, MAKEINTRESOURCEA(IDI_SCRIVEL))));
  // The caption shows the image drawn for the small size, not the large one shrunk.
  SetClassLongPtrA(window, GCLP_HICONSM,
                   reinterpret_cast<LONG_PTR>(LoadSmallIcon(process.instance, IDI_SCRIVEL)));
  SetTrayIcon(process.settings.TrayIcon == 1);
  SetTimer(window, kMinuteTimer, kMinuteMs, nullptr);
  BuildTabs(window);
  app.currentTab = 0;
  SendMessageA(app.tabs, TCM_SETCURSEL, 0, 0);
  SendMessageA(app.pages[0], WM_PAGELOAD, 0, 0);
  ShowWindow(app.pages[0], SW_SHOW);
  PostMessageA(window, WM_SHOWPAGE, 0, app.startHidden ? -2 : 0);
  RegisterAppHotKeys(true);
}

// A message box or dialog owned by the main window (Save As among them) disables it while
// its own message loop runs. That loop still delivers hot keys and timer ticks; a capture
// then would free the picture the dialog was opened for.
bool ModalDialogOpen(HWND window) {
  return !IsWindowEnabled(window);
}

CaptureOptions OptionsForCapture(HWND window) {
  CaptureOptions options;
  options.notify = window;
  options.instance = process.instance;
  options.mode = process.settings.CaptureMode;
  options.mouseCursor = process.settings.MouseCursor == 1;
  options.defaultColorMode = process.settings.DefaultColorMode;
  options.soundResource = process.settings.captureSound == 1 ? IDW_CAPTURE_SOUND : 0;
  options.font = process.messageFont;
  options.wheelMessage = process.wheelMessage;
  options.palette = process.sharedPalette;
  return options;
}

void OnCaptureTrigger(HWND window) {
  if (ModalDialogOpen(window)) return;
  if (!ConfirmDiscard()) return;
  if (!IsWindowVisible(window)) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    ActionTrace::Write("capture-start", ActionTrace::Now());
    StartCapture(OptionsForCapture(window));
    return;
  }
  if (!ShowMainWindow(-2)) return;
  // Let the screen repaint where the window was before the capture starts.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
  PostMessageA(window, WM_HOTKEY, HOTKEY_CAPTURE, 0);
}

// The capture engine is done: the mode the user switched to is kept for the next capture,
// and a new picture gets its action, or the Actions tab when none was carried out.
void OnCaptureDone() {
  const LONGLONG captureEnd = ActionTrace::Now();
  CaptureOutcome outcome;
  if (!TakeCaptureOutcome(&outcome)) return;
  process.settings.CaptureMode = outcome.mode;
  if (!outcome.grabbed) return;
  app.imagePending = false;
  RefreshActionsPage();
  const LONGLONG actionStart = ActionTrace::Now();
  const ActionRun run = RunAction(outcome.actionLetter);
  // The Actions tab opens the Adjust dialog and shows the main window on that tab afterwards.
  if (run == ActionRun::kAdjust) SendMessageA(app.pages[0], WM_COMMAND, IDC_ADJUST, 0);
  if (run != ActionRun::kNone) app.imagePending = false;
  const LONGLONG actionEnd = ActionTrace::Now();
  ActionTrace::Write("capture-end", captureEnd);
  ActionTrace::Write("action-start", actionStart);
  ActionTrace::Write("action-end", actionEnd);
  if (run == ActionRun::kNone) ShowMainWindow(0);
}

void ExitProgram(HWND window) {
  CommitCurrentPage();
  if (app.pageInvalid || !ConfirmDiscard()) return;
  StoreHotKeys();
  ReleaseImages();
  DestroyWindow(window);
  PostQuitMessage(0);
}

void OnCommand(HWND window, int id) {
  switch (id) {
    case IDC_NEW:
      CommitCurrentPage();
      if (app.pageInvalid) return;
      for (const TabCommand& tab : kTabCommands) {
        if (tab.tab == app.currentTab) {
          SendMessageA(app.pages[0], WM_COMMAND, tab.command, 0);
          return;
        }
      }
      PostMessageA(window, WM_HOTKEY, HOTKEY_CAPTURE, 0);
      return;
    case IDC_ABOUT:
      ShowAboutBox(window);
      return;
    case IDC_HIDE:
    case IDCANCEL:
      SaveAllSettings();
      ShowMainWindow(-2);
      return;
    case IDC_EXIT:
      ExitProgram(window);
      return;
    case IDM_OPEN:
      ShowMainWindow(-1);
      return;
    case IDM_CAPTURE_NOW:
      PostMessageA(window, WM_HOTKEY, HOTKEY_CAPTURE, 0);
      return;
    default:
      return;
  }
}

void OnTrayNotify(HWND window, LPARAM mouse) {
  if (mouse == WM_LBUTTONDOWN || mouse == WM_LBUTTONDBLCLK) {
    PostMessageA(window, WM_HOTKEY, HOTKEY_SHOW, 0);
  } else if (mouse == WM_RBUTTONDOWN) {
    POINT at{};
    GetCursorPos(&at);
    SetForegroundWindow(window);
    TrackPopupMenuEx(app.trayMenu, 0, at.x, at.y, window, nullptr);
    PostMessageA(window, WM_NULL, 0, 0);  // lets the menu close when the user clicks elsewhere
  }
}

void OnMinuteTimer(HWND window) {
  if (process.settings.Timer == 0 || IsWindowVisible(window) || CaptureBusy() ||
      ModalDialogOpen(window)) {
    return;
  }
  if (++app.timerCount >= process.settings.Minutes) {
    SendMessageA(window, WM_HOTKEY, HOTKEY_CAPTURE, 0);
    app.timerCount = 0;
  }
}

INT_PTR OnNotify(HWND window, const NMHDR* header) {
  if (header->idFrom != IDC_TABS) return FALSE;
  if (header->code == TCN_SELCHANGING) {
    CommitCurrentPage();
    SetResult(window, app.pageInvalid ? TRUE : FALSE);
    return TRUE;
  }
  if (header->code == TCN_SELCHANGE) {
    ShowMainWindow(static_cast<int>(SendMessageA(app.tabs, TCM_GETCURSEL, 0, 0)));
    return TRUE;
  }
  return FALSE;
}

// After the title bar's "?" button the help request names the control clicked: its
// identifier is the context number of a pop-up topic. Otherwise the contents open.
void OnHelp(HWND window, const HELPINFO* info) {
  if (app.helpPopupPending) {
    WinHelpA(window, app.helpPath, HELP_CONTEXTPOPUP, static_cast<ULONG_PTR>(info->iCtrlId));
  } else {
    WinHelpA(window, app.helpPath, HELP_FINDER, 0);
  }
  app.helpPopupPending = false;
}

void OnDestroy(HWND window) {
  SaveAllSettings();
  CloseOverlay();
  SetTrayIcon(false);
  WinHelpA(window, app.helpPath, HELP_QUIT, 0);
  if (process.images) ImageList_Destroy(process.images);
  process.images = nullptr;
}

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(window);
      return TRUE;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      if (wParam == IDC_EXIT) {
        ExitProgram(window);
        return TRUE;
      }
      if ((wParam & 0xFFF0) == SC_CONTEXTHELP) app.helpPopupPending = true;
      return FALSE;
    case WM_HELP:
      OnHelp(window, reinterpret_cast<const HELPINFO*>(lParam));
      return TRUE;
    case WM_HOTKEY:
      if (wParam == HOTKEY_CAPTURE) OnCaptureTrigger(window);
      if (wParam == HOTKEY_SHOW) ShowMainWindow(-1);
      return TRUE;
    case WM_TRAYNOTIFY:
      OnTrayNotify(window, lParam);
      return TRUE;
    case WM_CAPTUREDONE:
      OnCaptureDone();
      return TRUE;
    case WM_SHOWPAGE:
      ShowMainWindow(static_cast<int>(lParam));
      return TRUE;
    case WM_PICTURECHANGED:
      RefreshActionsPage();
      return TRUE;
    case WM_TIMER:
      if (wParam == kMinuteTimer) OnMinuteTimer(window);
      return TRUE;
    case WM_MEASUREITEM:
      return MeasureSendTargetItem(window, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_DRAWITEM:
      return DrawSendTargetItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_NOTIFY:
      return OnNotify(window, reinterpret_cast<const NMHDR*>(lParam));
    case WM_CLOSE:
      if (IsWindowVisible(window)) return FALSE;  // the dialog turns it into Cancel: hide
      SaveAllSettings();
      DestroyWindow(window);
      PostQuitMessage(0);
      return TRUE;
    case WM_QUERYENDSESSION:
      SaveAllSettings();
      DestroyWindow(window);
      PostQuitMessage(0);
      SetResult(window, TRUE);
      return TRUE;
    case WM_DESTROY:
      OnDestroy(window);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

HWND CreateMainWindow() {
  return CreateDialogParamA(process.instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc,
                            0);
}

bool ShowMainWindow(int n) {
  if (n < -2 || n >= kPageCount) n = -1;
  CommitCurrentPage();
  SendMessageA(app.tabs, TCM_SETCURSEL, app.currentTab, 0);
  if (app.pageInvalid) return false;
  if (n == -2) {
    SaveAllSettings();
    ShowWindow(process.mainWindow, SW_HIDE);
    return true;
  }
  ShowWindow(process.mainWindow, SW_SHOWNORMAL);
  SetForegroundWindow(process.mainWindow);
  if (n == -1) {
    // The page was committed above; loading it again shows what changed while the window
    // was hidden (a capture mode switched during the selection).
    SendMessageA(app.pages[app.currentTab], WM_PAGELOAD, 0, 0);
    return true;
  }
  SendMessageA(app.tabs, TCM_SETCURSEL, n, 0);
  SetFocus(app.tabs);
  ShowWindow(app.pages[app.currentTab], SW_HIDE);
  SendMessageA(app.pages[n], WM_PAGELOAD, 0, 0);
  ShowWindow(app.pages[n], SW_SHOW);
  app.currentTab = n;
  return true;
}

bool ConfirmDiscard() {
  if (app.imagePending && HavePicture()) {
    if (ShowMessage(IDS_DISCARD_PICTURE, MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL) return false;
  }
  app.imagePending = false;
  return true;
}

bool RegisterAppHotKeys(bool report) {
  SetFocus(process.mainWindow);
  struct {
    HotKeyEntry* entry;
    int32_t* value;
    UINT failure;
  } keys[] = {{&app.captureHotKey, &process.settings.HotKeyCapture, IDS_HOTKEY_CAPTURE_FAILED},
              {&app.showHotKey, &process.settings.HotKeyScrivel, IDS_HOTKEY_SHOW_FAILED}};
  for (auto& key : keys) {
    key.entry->SetOwnerAndValue(process.mainWindow, static_cast<uint16_t>(*key.value));
    if (report && !key.entry->Register()) {
      // The setting follows the cleared entry at once, so that the Options tab, which
      // loads the entries from the settings, shows "(无)" for the key to be replaced.
      *key.value = 0;
      ShowMessage(key.failure, MB_OK | MB_ICONEXCLAMATION);
      PostMessageA(process.mainWindow, WM_SHOWPAGE, 0, 1);
      return false;
    }
  }
  return true;
}

void StoreHotKeys() {
  process.settings.HotKeyCapture = app.captureHotKey.Value();
  process.settings.HotKeyScrivel = app.showHotKey.Value();
}

void SetTrayIcon(bool on) {
  NOTIFYICONDATAA icon{};
  icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
  icon.hWnd = process.mainWindow;
  icon.uID = kTrayIconId;
  icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  icon.uCallbackMessage = WM_TRAYNOTIFY;
  icon.hIcon = LoadSmallIcon(process.instance, IDI_SCRIVEL);
  lstrcpynA(icon.szTip, "Scrivel Pro", sizeof icon.szTip);
  Shell_NotifyIconA(on ? NIM_ADD : NIM_DELETE, &icon);
}

void SaveAllSettings() {
  SaveSettings(process.settings, process.programDir, process.mainWindow);
}
