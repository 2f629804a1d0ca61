/*
 * Makes a static control act as a hyperlink and opens addresses through the shell. Attach gives
 * the static an underlined copy of its font, fits it to its text, loads a hand cursor, subclasses
 * it so Handle sees every message, and adds a tool tip that shows url_. Handle paints, tracks
 * hover through mouse capture and opens the link on a completed click. OpenHyperlink tries
 * ShellExecuteA first and then the ".htm" open command, and HyperlinkErrorText words a failure.
 */
#include "lister/app/hyperlink_control.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "common/win/hand_cursor.h"
#include "common/win/window_text.h"
#include "lister/app/message_box.h"

namespace {

// The hand cursor of the Windows help program; the program's own stands in where that
// program or its cursor is missing, drawn with its fingertip at (11, 1).
constexpr int kHelpProgramHandCursor = 106;
constexpr int kOwnHandLeft = 6;
constexpr int kHandSize = 32;

// Reads the default value of a key under HKEY_CLASSES_ROOT. Any failure, including a value longer
// than the buffer, gives an empty string.
std::string ClassDefault(const std::string& key) {
  char value[MAX_PATH * 2] = {};
  LONG size = sizeof value;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS) return "";
  return value;
}

}  // namespace

std::string HyperlinkErrorText(INT_PTR code) {
  switch (code) {
    // Zero and the SE_ERR_ codes are the values ShellExecuteA reports at or below 32.
    // ERROR_BAD_FORMAT is that function's code for a bad executable.
    case 0:
      return "The operating system is out\nof memory or resources.";
    case SE_ERR_FNF:
      return "The specified file was not found.";
    case SE_ERR_PNF:
      return "The specified path was not found.";
    case SE_ERR_ACCESSDENIED:
      return "The operating system denied\naccess to the specified file.";
    case SE_ERR_OOM:
      return "There was not enough memory to complete the operation.";
    case ERROR_BAD_FORMAT:
      return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case SE_ERR_SHARE:
      return "A sharing violation occurred. ";
    case SE_ERR_ASSOCINCOMPLETE:
      return "The filename association is\nincomplete or invalid.";
    case SE_ERR_DDETIMEOUT:
      return "The DDE transaction could not\nbe completed because the request timed out.";
    case SE_ERR_DDEFAIL:
      return "The DDE transaction failed.";
    case SE_ERR_DDEBUSY:
      return "The DDE transaction could not\nbe completed because other DDE transactions\n"
             "were being processed.";
    case SE_ERR_NOASSOC:
      return "There is no application associated\nwith the given filename extension.";
    case SE_ERR_DLLNOTFOUND:
      return "The specified dynamic-link library was not found.";
    default: {
      char text[64];
      // Example: code 7 gives "Unknown Error (7) occurred.".
      std::snprintf(text, sizeof text, "Unknown Error (%d) occurred.", static_cast<int>(code));
      return text;
    }
  }
}

INT_PTR OpenHyperlink(const std::string& url, int showCommand) {
  INT_PTR result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, showCommand));
  // ShellExecuteA signals success with a value above 32.
  if (result > 32) return result;
  std::string type = ClassDefault(".htm");
  // When either registry lookup fails, the first attempt's code is returned, so the caller reports
  // the ShellExecuteA failure.
  if (type.empty()) return result;
  std::string command = ClassDefault(type + "\\shell\\open\\command");
  if (command.empty()) return result;
  // The command is cut at its placeholder, quoted form first, and the address is appended.
  // Example: "browser.exe -nohome "%1"" becomes "browser.exe -nohome " + ' ' + url. A command with
  // no placeholder simply gets the address added after a blank.
  std::size_t cut = command.find("\"%1\"");
  if (cut == std::string::npos) cut = command.find("%1");
  if (cut != std::string::npos) command.resize(cut);
  command += ' ';
  command += url;
  // WinExec's result also counts as success above 31, so the caller's test against 32 still
  // applies.
  return static_cast<INT_PTR>(WinExec(command.c_str(), static_cast<UINT>(showCommand)));
}

HyperlinkControl::HyperlinkControl() : hoverColour_(GetSysColor(COLOR_HIGHLIGHT)) {}

HyperlinkControl::~HyperlinkControl() {
  if (window_ && IsWindow(window_)) {
    // The original procedure is restored and the user data cleared. A message that still reaches
    // SubclassProc then goes to DefWindowProcA instead of a destroyed object.
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  }
  if (toolTip_) DestroyWindow(toolTip_);
  if (font_) DeleteObject(font_);
  if (cursor_) DestroyCursor(cursor_);
}

HCURSOR HyperlinkControl::LoadHandCursor() {
  char folder[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  // The check leaves room to append "\winhlp32.exe" within MAX_PATH.
  if (length > 0 && length < MAX_PATH - 16) {
    std::string path = std::string(folder) + "\\winhlp32.exe";
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module) {
      HCURSOR found = LoadCursorA(module, MAKEINTRESOURCEA(kHelpProgramHandCursor));
      // The cursor is copied before FreeLibrary unloads the module it came from, and the copy is
      // what the destructor destroys.
      HCURSOR copy = found ? CopyCursor(found) : nullptr;
      FreeLibrary(module);
      if (copy) return copy;
    }
  }
  // As large as the system's cursors, which grow with the screen's dots per inch.
  const int scale = std::max(1, GetSystemMetrics(SM_CXCURSOR) / kHandSize);
  return CreateHandCursor(GetModuleHandleA(nullptr), kOwnHandLeft, scale);
}

void HyperlinkControl::Attach(HWND control) {
  window_ = control;
  // SS_NOTIFY makes the static take mouse input, which the hover, cursor and click handling depend
  // on.
  SetWindowLongPtrA(control, GWL_STYLE, GetWindowLongPtrA(control, GWL_STYLE) | SS_NOTIFY);
  std::string text = WindowText(control);
  if (url_.empty()) url_ = text;
  if (text.empty()) SetWindowTextA(control, url_.c_str());

  HFONT base = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  LOGFONTA description{};
  if (base && GetObjectA(base, sizeof description, &description)) {
    description.lfUnderline = underline_ ? TRUE : FALSE;
    // The font is a copy of the static's own font with only the underline changed, and this object
    // deletes it. The copy must exist before FitToText measures with it.
    font_ = CreateFontIndirectA(&description);
    if (font_) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  if (adjustToFit_) FitToText();
  cursor_ = LoadHandCursor();

  // The object pointer is stored before the procedure is swapped, so the first subclassed message
  // already finds it.
  SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  previous_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));

  toolTip_ = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, GetParent(control),
                             nullptr, GetModuleHandleA(nullptr), nullptr);
  if (toolTip_) {
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // TTF_SUBCLASS lets the tool tip watch the control's mouse messages itself. Its text points
    // into url_, so it must be refreshed whenever url_ changes.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = control;
    tool.uId = 1;
    GetClientRect(control, &tool.rect);
    tool.lpszText = const_cast<char*>(url_.c_str());
    SendMessageA(toolTip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void HyperlinkControl::SetUrl(const std::string& url) {
  url_ = url;
  if (!window_) return;
  // The text is refitted here, but the static's text itself is not replaced by the new address.
  if (adjustToFit_) FitToText();
  UpdateToolTip();
}

void HyperlinkControl::UpdateToolTip() {
  if (!toolTip_) return;
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window_;
  tool.uId = 1;
  GetClientRect(window_, &tool.rect);
  tool.lpszText = const_cast<char*>(url_.c_str());
  // Both the rectangle and the text are resent, because FitToText may have resized the control and
  // url_ may now hold a different buffer.
  SendMessageA(toolTip_, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageA(toolTip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void HyperlinkControl::FitToText() {
  HWND parent = GetParent(window_);
  RECT rect;
  GetWindowRect(window_, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  SIZE extent = TextExtent(window_, font_, WindowText(window_));

  LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  int top = rect.top;
  // The text keeps its alignment inside the old rectangle. Example: with SS_CENTER, a 100-wide
  // static and 60-wide text, left moves 20 to the right and the width becomes 60.
  if (style & SS_CENTERIMAGE) top = rect.top + (height - extent.cy) / 2;
  int left = rect.left;
  switch (style & SS_TYPEMASK) {
    case SS_RIGHT:
      left = rect.right - extent.cx;
      break;
    case SS_CENTER:
      left = rect.left + (width - extent.cx) / 2;
      break;
    default:
      break;
  }
  SetWindowPos(window_, nullptr, left, top, extent.cx, extent.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK HyperlinkControl::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  auto* self = reinterpret_cast<HyperlinkControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT HyperlinkControl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Painting fills the whole client area itself, so erasing is skipped to avoid flicker.
      return 1;
    case WM_SETCURSOR:
      if (cursor_) {
        SetCursor(cursor_);
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      // Coordinates are cast through short so positions left of or above the control, reported
      // while the mouse is captured, stay negative.
      OnMouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      break;
    case WM_LBUTTONDOWN:
      // Taken again while hovering, the capture may report a change to this window itself.
      SetCapture(window_);
      pressed_ = true;
      break;
    case WM_CAPTURECHANGED:
      pressed_ = false;
      break;
    case WM_LBUTTONUP: {
      // Only a press that began on the link and stayed on it opens the address.
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT client;
      GetClientRect(window_, &client);
      bool opens = pressed_ && PtInRect(&client, point);
      pressed_ = false;
      if (opens) Click();
      break;
    }
    default:
      break;
  }
  // Every message except paint, erase and a handled cursor request still reaches the static's own
  // procedure.
  return CallWindowProcA(previous_, window_, message, wParam, lParam);
}

void HyperlinkControl::OnMouseMove(POINT point) {
  RECT client;
  GetClientRect(window_, &client);
  // Entering the link captures the mouse, so a later move outside still arrives here and can end
  // the hover. The capture is released only while this window holds it.
  if (!mouseOver_) {
    mouseOver_ = true;
    InvalidateRect(window_, nullptr, TRUE);
    SetCapture(window_);
  } else if (!PtInRect(&client, point) && GetCapture() == window_) {
    mouseOver_ = false;
    ReleaseCapture();
    InvalidateRect(window_, nullptr, TRUE);
  }
}

void HyperlinkControl::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  HWND parent = GetParent(window_);
  // The parent chooses the background through WM_CTLCOLORSTATIC, as for any static. Without a
  // brush, the button face colour is used.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
      parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window_)));
  FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  // Hover takes priority over visited, and visited over the plain link colour.
  SetTextColor(dc, mouseOver_ ? hoverColour_ : visited_ ? kVisitedColour : kLinkColour);
  HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  std::string text = WindowText(window_);
  LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
  UINT format = DT_SINGLELINE | DT_NOPREFIX;
  // The static's alignment styles are turned into the matching DrawTextA flags, so the text sits
  // where the static would have put it.
  if ((style & SS_TYPEMASK) == SS_RIGHT) format |= DT_RIGHT;
  if ((style & SS_TYPEMASK) == SS_CENTER) format |= DT_CENTER;
  if (style & SS_CENTERIMAGE) format |= DT_VCENTER;
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
  SelectObject(dc, old);
  EndPaint(window_, &paint);
}

void HyperlinkControl::Click() {
  INT_PTR result = OpenHyperlink(url_, SW_SHOW);
  // Only a successful open marks the link visited and repaints it in the visited colour.
  if (result > 32) {
    visited_ = true;
    InvalidateRect(window_, nullptr, TRUE);
    return;
  }
  MessageBeep(MB_ICONEXCLAMATION);
  std::string text = "Unable to open hyperlink:\n\n" + HyperlinkErrorText(result);
  ShowMessageBox(GetParent(window_), text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
