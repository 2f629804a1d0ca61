/*
 * Drives the main window: it shows the current site and listing options in the controls and reads
 * them back. It also routes button and menu commands and resizes the listing view with the window.
 * site_ and options_ hold the state. ShowControls writes them to the controls and ReadControls
 * reads the controls back, which the site commands do before saving or loading. OnInit records the
 * first window and client sizes, which WM_GETMINMAXINFO and OnSize use later.
 */
#include "lister/app/main_dialog.h"

#include <richedit.h>
#include <shellapi.h>

#include <cstdio>

#include "common/win/small_icon.h"
#include "lister/app/about_dialog.h"
#include "lister/app/firewall_dialog.h"
#include "lister/app/message_box.h"
#include "lister/app/resource.h"
#include "lister/app/run_trace.h"
#include "lister/app/site_dialog.h"

namespace {

constexpr const char* kStopCaption = "停止";
// The ways to connect, in the order of SiteParams::security.
constexpr const char* kSecurityNames[] = {"FTP", "FTP + TLS (显式)", "FTPS (隐式 TLS)"};
constexpr int kPlainPort = 21;
constexpr int kImplicitTlsPort = 990;

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

}  // namespace

bool MainDialog::OnInit() {
  icon_ = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TREEVOX));
  SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(Handle(), WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadSmallIcon(GetModuleHandleA(nullptr), IDI_TREEVOX)));
  view_.Attach(Handle(), Item(IDC_VIEW));
  for (const char* name : kSecurityNames) {
    SendMessageA(Item(IDC_SECURITY), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  ShowControls();

  RECT window;
  GetWindowRect(Handle(), &window);
  // The starting window size becomes the smallest size the user can drag it to.
  minimumSize_ = {window.right - window.left, window.bottom - window.top};
  RECT client;
  GetClientRect(Handle(), &client);
  clientSize_ = {client.right, client.bottom};
  return true;
}

void MainDialog::ShowControls() {
  SetItemText(IDC_HOST, site_.host);
  SetInt(IDC_PORT, site_.port);
  SetItemText(IDC_USER, site_.user);
  SetItemText(IDC_PASSWORD, site_.password);
  SetItemText(IDC_REMOTE_PATH, site_.remotePath);
  SetChecked(IDC_PASV, site_.passive);
  SetChecked(IDC_LIST_R, site_.listRecursive);
  ShowSecurity();
  SetChecked(IDC_EXTENDED, options_.extendedMode);
  SetChecked(IDC_TREE_FILES, options_.showFilesInTree);
  SetChecked(IDC_CHINESE, options_.useChineseCharacters);
  SetChecked(IDC_LIST_FILES, options_.showFilesInList);
  SetChecked(IDC_CREDENTIALS, options_.includeUserAndPassword);
}

void MainDialog::ReadControls() {
  options_.useChineseCharacters = IsChecked(IDC_CHINESE);
  options_.showFilesInTree = IsChecked(IDC_TREE_FILES);
  options_.includeUserAndPassword = IsChecked(IDC_CREDENTIALS);
  std::string host = ItemText(IDC_HOST);
  // A certificate trusted for one host says nothing of another.
  if (host != site_.host) site_.trustedFingerprint.clear();
  site_.host = host;
  site_.password = ItemText(IDC_PASSWORD);
  site_.remotePath = ItemText(IDC_REMOTE_PATH);
  site_.user = ItemText(IDC_USER);
  // A port that does not parse stops the read here. The fields read after it keep their earlier
  // values, and the focus is left in the port box.
  if (!ReadInt(IDC_PORT, &site_.port)) return;
  site_.passive = IsChecked(IDC_PASV);
  options_.extendedMode = IsChecked(IDC_EXTENDED);
  site_.listRecursive = IsChecked(IDC_LIST_R);
  options_.showFilesInList = IsChecked(IDC_LIST_FILES);
  LRESULT security = SendMessageA(Item(IDC_SECURITY), CB_GETCURSEL, 0, 0);
  // With no selection, the plain FTP index 0 is used.
  site_.security = security == CB_ERR ? 0 : static_cast<int>(security);
}

void MainDialog::ShowSecurity() {
  SendMessageA(Item(IDC_SECURITY), CB_SETCURSEL, static_cast<WPARAM>(site_.security), 0);
}

void MainDialog::OnSecurityChange() {
  // The port follows the way to connect while it is the other way's usual one.
  LRESULT security = SendMessageA(Item(IDC_SECURITY), CB_GETCURSEL, 0, 0);
  int port = 0;
  if (!ParseDecimalInt(ItemText(IDC_PORT).c_str(), &port)) return;
  // Index 2 is implicit TLS in kSecurityNames. Example: choosing it with port 21 shown sets 990,
  // and choosing either other way with 990 shown sets 21. A custom port stays as typed.
  if (security == 2 && port == kPlainPort) SetInt(IDC_PORT, kImplicitTlsPort);
  if (security != 2 && port == kImplicitTlsPort) SetInt(IDC_PORT, kPlainPort);
}

void MainDialog::SetStatus(const char* text) {
  SetItemText(IDC_STATUS, text);
  RunTrace::Mark("status", text);
}

void MainDialog::ShowMessageText(const char* text, UINT type) {
  ShowMessageBox(Handle(), text, type);
}

void MainDialog::EnableButtons(bool enable, int exempt) {
  // The exempt button stays enabled and its caption becomes the stop caption while buttons are
  // disabled. Re-enabling restores the caption saved at that moment.
  HWND exemptWindow = exempt ? Item(exempt) : nullptr;
  for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Buttons include check boxes and radio buttons, so they are switched as well.
    if (ClassOf(child) != "Button") continue;
    if (child != exemptWindow) {
      EnableWindow(child, enable ? TRUE : FALSE);
      continue;
    }
    if (enable) {
      SetWindowTextA(child, savedCaption_.c_str());
    } else {
      char caption[kMaxSavedCaption + 1] = {};
      GetWindowTextA(child, caption, sizeof caption);
      savedCaption_ = caption;
      SetWindowTextA(child, kStopCaption);
    }
  }
}

void MainDialog::BringToFront() {
  ShowWindow(Handle(), SW_SHOW);
  UpdateWindow(Handle());
  view_.PumpMessages();
  SetForegroundWindow(Handle());
  // A minimized window is restored, and an open popup owned by the dialog, if any, is brought
  // forward instead of the dialog.
  if (IsIconic(Handle())) {
    ShowWindow(Handle(), SW_RESTORE);
    UpdateWindow(Handle());
  }
  HWND popup = GetLastActivePopup(Handle());
  if (popup && popup != Handle()) SetForegroundWindow(popup);
}

bool MainDialog::OnCommand(int id, int code, HWND) {
  if (id == IDC_SECURITY) {
    if (code == CBN_SELCHANGE) OnSecurityChange();
    return true;
  }
  // Only notification code 0 reaches the switch: button clicks and menu commands, including those
  // OnContextMenu posts.
  if (code != BN_CLICKED && code != 0) return false;
  switch (id) {
    case IDC_CONNECT:
      OnConnect();
      return true;
    case IDC_TREE:
    case IDC_LIST:
    case IDC_URL:
      OnTextReport(id);
      return true;
    case IDC_HTML:
      OnHtml();
      return true;
    case IDC_SAVE:
      OnSaveView();
      return true;
    case ID_VIEW_COPY:
      OnCopy();
      return true;
    case ID_VIEW_SELECT_ALL:
      OnSelectAll();
      return true;
    case IDC_HELP_BUTTON:
      OnHelp();
      return true;
    case IDC_SCHEDULE:
      Message("对不起，此功能仍然处于开发阶段。");
      return true;
    case IDC_LOCAL:
      OnLocal();
      return true;
    case IDC_FIREWALL:
      OnFirewall();
      return true;
    case IDC_ABOUT: {
      AboutDialog about;
      about.Show(Handle());
      return true;
    }
    case IDC_SAVE_SITE:
      OnSaveSite();
      return true;
    case IDC_LOAD_SITE:
      OnLoadSite();
      return true;
    default:
      return false;
  }
}

void MainDialog::OnCancel() {
  // While busy_ is set, closing is refused with a beep.
  if (busy_) {
    MessageBeep(MB_ICONASTERISK);
    return;
  }
  End(IDCANCEL);
}

bool MainDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  switch (message) {
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) OnSize(LOWORD(lParam), HIWORD(lParam));
      // Returning false lets the dialog's default handling of WM_SIZE still run after the view is
      // resized.
      return false;
    case WM_GETMINMAXINFO:
      // Before OnInit has measured the window, the system's default limits apply.
      if (minimumSize_.cx > 0) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = {minimumSize_.cx, minimumSize_.cy};
        *result = 0;
        return true;
      }
      return false;
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
      *result = 0;
      return true;
    case WM_PAINT:
      return OnPaintIconic();
    case WM_QUERYDRAGICON:
      *result = reinterpret_cast<INT_PTR>(icon_);
      return true;
    default:
      return false;
  }
}

void MainDialog::OnSize(int width, int height) {
  // Before OnInit sets clientSize_, nothing is resized. The view grows or shrinks by the change in
  // client size. Example: client 600x400 becoming 700x450 turns a 500x300 view into 600x350.
  // Negative results are clamped to zero.
  if (clientSize_.cx == 0 && clientSize_.cy == 0) return;
  HWND view = Item(IDC_VIEW);
  RECT rect;
  GetWindowRect(view, &rect);
  int newWidth = rect.right - rect.left + width - clientSize_.cx;
  int newHeight = rect.bottom - rect.top + height - clientSize_.cy;
  SetWindowPos(view, nullptr, 0, 0, newWidth > 0 ? newWidth : 0, newHeight > 0 ? newHeight : 0,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  clientSize_ = {width, height};
}

bool MainDialog::OnPaintIconic() {
  if (!IsIconic(Handle())) return false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(Handle(), &paint);
  RECT client;
  GetClientRect(Handle(), &client);
  // The icon is centred in the iconic client area. Example: a 36-wide area and a 32-wide icon put
  // it at x = 2.
  int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
  int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, icon_);
  EndPaint(Handle(), &paint);
  return true;
}

void MainDialog::OnContextMenu(HWND window, LPARAM position) {
  HWND view = Item(IDC_VIEW);
  if (window != view) return;
  SetFocus(view);
  POINT at{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  // A position of -1 means the menu was opened from the keyboard, so it opens 8 pixels inside the
  // view's top-left corner instead.
  if (position == -1) {
    RECT rect;
    GetWindowRect(view, &rect);
    at = {rect.left + 8, rect.top + 8};
  }
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_VIEW_MENU));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  int command = TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y,
                               0, Handle(), nullptr);
  DestroyMenu(menu);
  // The chosen command is posted rather than run here, so it goes through OnCommand like a button
  // click.
  if (command) PostMessageA(Handle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void MainDialog::OnSaveView() {
  std::string path;
  if (!AskSaveFile(Handle(), "txt", "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||", &path)) return;
  view_.PumpMessages();
  // The file is opened in binary mode, so the view's text is written byte for byte with no
  // line-end translation.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::string text = view_.Text();
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

void MainDialog::OnCopy() {
  HWND view = Item(IDC_VIEW);
  CHARRANGE selection{0, 0};
  SendMessageA(view, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
  // An empty selection gets a prompt instead of a copy.
  if (selection.cpMin == selection.cpMax) {
    Message("请先选择要复制到剪贴板的内容。");
    return;
  }
  SendMessageA(view, WM_COPY, 0, 0);
}

void MainDialog::OnSelectAll() {
  CHARRANGE all{0, -1};
  SendMessageA(Item(IDC_VIEW), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
}

void MainDialog::OnHelp() {
  std::string page = ProgramSibling(".htm");
  if (GetFileAttributesA(page.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Message("对不起，未找到帮助文件。请从官方网站下载完整安装文件。");
    return;
  }
  // The page's folder, trailing separator included, becomes the working folder. A path with no
  // separator gives an empty folder.
  std::string folder = page.substr(0, page.find_last_of("\\/") + 1);
  ShellExecuteA(Handle(), "open", page.c_str(), nullptr, folder.c_str(), SW_SHOWMAXIMIZED);
}

void MainDialog::OnFirewall() {
  FirewallDialog dialog;
  // Edit changes site_ only on OK, so its result needs no check here.
  dialog.Edit(Handle(), &site_);
}

void MainDialog::OnSaveSite() {
  SiteDialog dialog(store_);
  std::string name;
  if (!dialog.Choose(Handle(), &name)) return;
  view_.PumpMessages();
  // The controls are read first, so the site saved is what is on screen.
  ReadControls();
  store_.SaveSite(name, site_);
  siteName_ = name;
}

void MainDialog::OnLoadSite() {
  SiteDialog dialog(store_);
  std::string name;
  if (!dialog.Choose(Handle(), &name)) return;
  view_.PumpMessages();
  ReadControls();
  SiteParams loaded = store_.LoadSite(name);
  // The loaded site keeps the current account instead of the stored one. Only the site fields are
  // shown again, and the listing options are left as they are.
  loaded.account = site_.account;
  site_ = loaded;
  SetItemText(IDC_HOST, site_.host);
  SetItemText(IDC_USER, site_.user);
  SetItemText(IDC_PASSWORD, site_.password);
  SetItemText(IDC_REMOTE_PATH, site_.remotePath);
  SetInt(IDC_PORT, site_.port);
  SetChecked(IDC_LIST_R, site_.listRecursive);
  SetChecked(IDC_PASV, site_.passive);
  ShowSecurity();
  siteName_ = name;
}
