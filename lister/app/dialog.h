#pragma once
// The dialog framework of Treevox: a dialog object runs one dialog template, gets its
// handle in the dialog procedure and sees each message through one small virtual handler.
// The object is attached to its window (DWLP_USER), so handlers reach their own state.

#include <windows.h>

#include <string>

class Dialog {
 public:
  virtual ~Dialog() = default;
  Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog modally; returns what End was given (IDOK, IDCANCEL, ...), or -1 when
  // the template could not be loaded.
  INT_PTR RunModal(HWND owner, int templateId);
  HWND Handle() const { return window_; }

 protected:
  // WM_INITDIALOG; return false when the handler set the focus itself.
  virtual bool OnInit() { return true; }
  // WM_COMMAND; return true when handled. IDOK and IDCANCEL fall back to OnOk / OnCancel.
  virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
  // Any other message; return true and fill *result when handled.
  virtual bool OnMessage(UINT /*message*/, WPARAM, LPARAM, INT_PTR* /*result*/) { return false; }
  virtual void OnOk() { End(IDOK); }
  virtual void OnCancel() { End(IDCANCEL); }

  void End(INT_PTR result) { EndDialog(window_, result); }
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  std::string ItemText(int id) const;
  void SetItemText(int id, const std::string& text) { SetDlgItemTextA(window_, id, text.c_str()); }
  bool IsChecked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }
  void SetChecked(int id, bool on) {
    CheckDlgButton(window_, id, on ? BST_CHECKED : BST_UNCHECKED);
  }
  // Reads a decimal integer (optional sign, blanks around it). On anything else, an empty box
  // or a number outside 32 bits, shows "请输入一个整数.", puts the focus into the box and
  // returns false with *value unchanged.
  bool ReadInt(int id, int* value);
  void SetInt(int id, int value);

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
};

// Parses text as a decimal integer the way the dialogs take one: optional blanks, an
// optional sign, digits, optional blanks, and a value within 32 bits.
bool ParseDecimalInt(const char* text, int* value);
