/*
 * Runs a modal dialog from a resource template and routes its messages to the Dialog object's
 * virtual handlers, with helpers that read and write items as text or integers. The object pointer
 * travels as DialogBoxParamA's lParam and is stored in DWLP_USER at WM_INITDIALOG, so messages
 * arriving before that find no object and return FALSE.
 */
#include "lister/app/dialog.h"

#include <cerrno>
#include <cstdlib>

#include "lister/app/message_box.h"

INT_PTR Dialog::RunModal(HWND owner, int templateId) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), owner, Procedure,
                         reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* self;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Dialog*>(lParam);
    self->window_ = window;
    SetWindowLongPtrA(window, DWLP_USER, lParam);
  } else {
    self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
  }
  if (!self) return FALSE;
  return self->Dispatch(message, wParam, lParam);
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Returning TRUE lets the system give the default control the focus.
      return OnInit() ? TRUE : FALSE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      // OnCommand is asked first; IDOK and IDCANCEL fall back to OnOk and OnCancel only when it
      // returns false.
      if (OnCommand(id, HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return TRUE;
      if (id == IDOK) {
        OnOk();
        return TRUE;
      }
      if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
      }
      return FALSE;
    }
    default: {
      INT_PTR result = 0;
      if (!OnMessage(message, wParam, lParam, &result)) return FALSE;
      // Messages that return a value of their own (colours, WM_GETDLGCODE, ...) pass it
      // straight back; the others report it through DWLP_MSGRESULT.
      if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLOREDIT || message == WM_CTLCOLORBTN ||
          message == WM_CTLCOLORDLG || message == WM_QUERYDRAGICON)
        return result;
      SetWindowLongPtrA(window_, DWLP_MSGRESULT, result);
      return TRUE;
    }
  }
}

std::string Dialog::ItemText(int id) const {
  HWND item = Item(id);
  int length = GetWindowTextLengthA(item);
  // The buffer has room for the terminator; the resize trims to the count GetWindowTextA returns,
  // or to empty when it returns zero or less.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int got = GetWindowTextA(item, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

bool Dialog::ReadInt(int id, int* value) {
  if (ParseDecimalInt(ItemText(id).c_str(), value)) return true;
  // On bad input the item gets the focus with all its text selected, ready to be retyped.
  ShowMessageBox(window_, "请输入一个整数.", MB_OK | MB_ICONEXCLAMATION);
  HWND item = Item(id);
  SetFocus(item);
  SendMessageA(item, EM_SETSEL, 0, -1);
  return false;
}

void Dialog::SetInt(int id, int value) {
  SetItemText(id, std::to_string(value));
}

bool ParseDecimalInt(const char* text, int* value) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  // A digit must follow the optional sign, so blank or sign-only text fails; strtoll then parses
  // from the sign. For example, " -12 " gives -12, while "12a" fails at the trailing check.
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  char* end = nullptr;
  long long number = std::strtoll(start, &end, 10);
  if (errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  *value = static_cast<int>(number);
  return true;
}
