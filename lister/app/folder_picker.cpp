/*
 * Wraps the shell folder browser in a picker whose own edit box decides what is accepted.
 * BrowseCallback sets things up on BFFM_INITIALIZED: it adds the edit box, subclasses the browser
 * with BrowserProc (which finds the object through a window property) and lays the window out.
 * Each selection change writes the chosen path into the box. Each edit change copies the box into
 * path_. IDOK is held back until IsAcceptableFolder approves path_.
 */
#include "lister/app/folder_picker.h"

#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "lister/app/folder_path.h"
#include "lister/app/message_box.h"
#include "lister/app/resource.h"

namespace {

constexpr const char* kPickerProperty = "TreevoxFolderPicker";
// The browser's status-text line, which the picker hides.
constexpr int kBrowserStatusText = 0x3743;
constexpr int kEditHeight = 23;
constexpr int kEditGap = 4;
constexpr int kButtonGap = 8;

HWND FindChildOfClass(HWND parent, const char* className) {
  return FindWindowExA(parent, nullptr, className, nullptr);
}

RECT ChildRect(HWND parent, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The static that shows the prompt: the first static child that is not the status line.
HWND FindPrompt(HWND browser) {
  for (HWND child = FindWindowExA(browser, nullptr, "Static", nullptr); child;
       child = FindWindowExA(browser, child, "Static", nullptr)) {
    if (GetDlgCtrlID(child) != kBrowserStatusText) return child;
  }
  return nullptr;
}

}  // namespace

bool IsAcceptableFolder(const std::string& path) {
  // Any existing entry passes the first test, not only a folder. The form check then limits the
  // path to drive-letter paths.
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
         IsWellFormedFolderPath(path);
}

// The result comes from accepted_, which OnOk sets, not from the item list the browser returns.
// That list is only freed.
bool FolderPicker::Choose() {
  char display[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner_;
  info.pidlRoot = nullptr;
  info.pszDisplayName = display;
  info.lpszTitle = prompt_.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(this);
  accepted_ = false;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  if (chosen) CoTaskMemFree(chosen);
  return accepted_;
}

int CALLBACK FolderPicker::BrowseCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data) {
  auto* self = reinterpret_cast<FolderPicker*>(data);
  if (message == BFFM_INITIALIZED) self->OnInitialized(browser);
  // Selection changes are handled only once the edit box exists, because OnSelectionChanged writes
  // into it.
  if (message == BFFM_SELCHANGED && self->edit_) self->OnSelectionChanged(lParam);
  return 0;
}

void FolderPicker::OnInitialized(HWND browser) {
  browser_ = browser;
  SetWindowTextA(browser, title_.c_str());
  if (HWND status = GetDlgItem(browser, kBrowserStatusText)) ShowWindow(status, SW_HIDE);

  HWND tree = FindChildOfClass(browser, "SysTreeView32");
  if (tree) {
    // Room for the edit box: the tree starts lower by the box and its gap.
    RECT treeRect = ChildRect(browser, tree);
    int top = treeRect.top;
    MoveWindow(tree, treeRect.left, top + kEditHeight + kEditGap, treeRect.right - treeRect.left,
               treeRect.bottom - top - kEditHeight - kEditGap, FALSE);
    edit_ = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, treeRect.left, top,
                            treeRect.right - treeRect.left, kEditHeight, browser,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PICKER_EDIT)),
                            GetModuleHandleA(nullptr), nullptr);
    SendMessageA(edit_, WM_SETFONT, SendMessageA(browser, WM_GETFONT, 0, 0), FALSE);
    SendMessageA(edit_, EM_LIMITTEXT, kMaxPath, 0);
  }

  // The property is set before the window procedure is swapped, because BrowserProc reads it on
  // its first message.
  SetPropA(browser, kPickerProperty, this);
  previous_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(browser, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BrowserProc)));

  std::vector<char> current(MAX_PATH + 1, '\0');
  // GetCurrentDirectoryA returns the size it needs when the buffer is too small. Requiring a
  // length below the buffer size therefore preselects only a directory that fit.
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(current.size()), current.data());
  if (length > 0 && length < current.size())
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(current.data()));
  Layout();
}

void FolderPicker::Layout() {
  RECT window;
  GetWindowRect(browser_, &window);
  // Example: a 400 by 300 browser becomes 600 by 450.
  int width = (window.right - window.left) * 3 / 2;
  int height = (window.bottom - window.top) * 3 / 2;
  SetWindowPos(browser_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);

  RECT client;
  GetClientRect(browser_, &client);
  HWND prompt = FindPrompt(browser_);
  // Without a prompt static, the fallback rectangle gives a margin of 8 and puts the buttons at y
  // = 8.
  RECT promptRect = prompt ? ChildRect(browser_, prompt) : RECT{8, 8, 8, 24};
  int margin = promptRect.left;
  int right = client.right - margin;

  HWND ok = GetDlgItem(browser_, IDOK);
  HWND cancel = GetDlgItem(browser_, IDCANCEL);
  int left = right;
  // The buttons move up to the prompt's row. Cancel goes against the right margin and OK sits
  // kButtonGap to its left. left then tracks the leftmost button so the prompt can end kButtonGap
  // before it.
  if (cancel) {
    RECT r = ChildRect(browser_, cancel);
    int w = r.right - r.left;
    MoveWindow(cancel, right - w, promptRect.top, w, r.bottom - r.top, TRUE);
    left = right - w;
  }
  if (ok) {
    RECT r = ChildRect(browser_, ok);
    int w = r.right - r.left;
    MoveWindow(ok, left - kButtonGap - w, promptRect.top, w, r.bottom - r.top, TRUE);
    left = left - kButtonGap - w;
  }
  if (prompt) {
    MoveWindow(prompt, margin, promptRect.top, left - kButtonGap - margin,
               promptRect.bottom - promptRect.top, TRUE);
  }
  if (edit_) {
    RECT r = ChildRect(browser_, edit_);
    MoveWindow(edit_, r.left, r.top, right - r.left, r.bottom - r.top, TRUE);
  }
  if (HWND tree = FindChildOfClass(browser_, "SysTreeView32")) {
    RECT r = ChildRect(browser_, tree);
    // The tree keeps its top, which OnInitialized lowered below the edit box, and stretches to the
    // right margin and to one margin above the bottom.
    MoveWindow(tree, r.left, r.top, right - r.left, client.bottom - margin - r.top, TRUE);
  }
}

void FolderPicker::OnSelectionChanged(LPARAM itemList) {
  char path[MAX_PATH] = {};
  // Only a path whose second character is ':' counts, so network or virtual items clear the box
  // and disable OK.
  bool local = itemList &&
               SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(itemList), path) &&
               path[0] != '\0' && path[1] == ':';
  // Setting the text raises EN_CHANGE, so path_ follows through OnEditChanged. The next line then
  // settles OK by `local`, overriding the state that handler set.
  SetWindowTextA(edit_, local ? path : "");
  SendMessageA(browser_, BFFM_ENABLEOK, 0, local ? TRUE : FALSE);
}

void FolderPicker::OnEditChanged() {
  int length = GetWindowTextLengthA(edit_);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(edit_, text.data(), length + 1)));
  // Text is cut to kMaxPath bytes, which also bounds path_ for the message buffer in OnOk.
  if (text.size() > kMaxPath) text.resize(kMaxPath);
  path_ = text;
  SendMessageA(browser_, BFFM_ENABLEOK, 0, path_.empty() ? FALSE : TRUE);
}

bool FolderPicker::OnOk() {
  if (IsAcceptableFolder(path_)) {
    accepted_ = true;
    return true;
  }
  // path_ is at most kMaxPath bytes, so 64 more bytes hold the surrounding words and the zero
  // byte.
  char text[FolderPicker::kMaxPath + 64];
  std::snprintf(text, sizeof text, "The folder:\n\n%s\n\nis invalid. Please reenter.",
                path_.c_str());
  ShowMessageBox(browser_, text, MB_OK | MB_ICONWARNING);
  SetFocus(edit_);
  return false;
}

LRESULT CALLBACK FolderPicker::BrowserProc(HWND browser, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* self = reinterpret_cast<FolderPicker*>(GetPropA(browser, kPickerProperty));
  WNDPROC previous = self->previous_;
  if (message == WM_COMMAND) {
    int id = LOWORD(wParam);
    if (id == IDC_PICKER_EDIT && HIWORD(wParam) == EN_CHANGE) {
      self->OnEditChanged();
      return 0;
    }
    // A refused IDOK is swallowed here, so the browser stays open on the typed path. An accepted
    // one goes on to the browser, which closes.
    if (id == IDOK && !self->OnOk()) return 0;
  }
  // WM_NCDESTROY is the window's last message, so the property and the original procedure are
  // removed there before the message is forwarded.
  if (message == WM_NCDESTROY) {
    RemovePropA(browser, kPickerProperty);
    SetWindowLongPtrA(browser, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
  return CallWindowProcA(previous, browser, message, wParam, lParam);
}
