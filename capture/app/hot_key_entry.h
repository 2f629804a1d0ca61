#pragma once
// HotKeyEntry: turns an edit field into a catcher of a system-wide hot key. The field
// swallows typing, polls the keyboard every 50 ms while it has the focus, shows the
// combination as key names joined by " + " ("(无)" for none) and keeps it as a 16-bit code:
// low byte the virtual key, high byte the RegisterHotKey modifiers (1 Alt, 2 Ctrl, 4 Shift).
// Example: Ctrl + Shift + F9 is 0x0678.
#include <windows.h>

#include <cstdint>
#include <string>

class HotKeyEntry {
 public:
  explicit HotKeyEntry(int id);
  bool Attach(HWND edit);
  void Detach();
  void SetOwnerAndValue(HWND owner, uint16_t value);
  bool Register();
  void Unregister();
  uint16_t Value() const { return value_; }
  // The text shown for a code.
  static std::string TextOf(uint16_t value);

 private:
  static LRESULT CALLBACK EntryProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void ShowText();
  void Poll();

  HWND edit_ = nullptr;
  int id_;
  HWND owner_ = nullptr;
  WNDPROC oldProc_ = nullptr;
  uint16_t value_ = 0;
};
