#include "capture/app/hot_key_entry.h"

#include <cstdio>
#include <cstring>

namespace {

struct KeyName {
  uint8_t key;
  char name[16];
};

// Rows 0..2 are the modifiers, rows 3..90 the keys that can be caught. Empty names are
// filled from the system's keyboard layout on first use.
KeyName keyNames[] = {
    {VK_CONTROL, ""},  {VK_SHIFT, ""},      {VK_MENU, ""},
    {VK_BACK, ""},     {VK_TAB, ""},        {VK_SPACE, ""},
    {0x21, "Page Up"}, {0x22, "Page Down"}, {0x23, "End"},
    {0x24, "Home"},    {0x25, "Left"},      {0x26, "Up"},
    {0x27, "Right"},   {0x28, "Down"},      {0x2C, "Print Screen"},
    {0x2D, "Ins"},     {0x2E, "Del"},       {'0', "0"},
    {'1', "1"},        {'2', "2"},          {'3', "3"},
    {'4', "4"},        {'5', "5"},          {'6', "6"},
    {'7', "7"},        {'8', "8"},          {'9', "9"},
    {'A', "A"},        {'B', "B"},          {'C', "C"},
    {'D', "D"},        {'E', "E"},          {'F', "F"},
    {'G', "G"},        {'H', "H"},          {'I', "I"},
    {'J', "J"},        {'K', "K"},          {'L', "L"},
    {'M', "M"},        {'N', "N"},          {'O', "O"},
    {'P', "P"},        {'Q', "Q"},          {'R', "R"},
    {'S', "S"},        {'T', "T"},          {'U', "U"},
    {'V', "V"},        {'W', "W"},          {'X', "X"},
    {'Y', "Y"},        {'Z', "Z"},          {0x60, "Num 0"},
    {0x61, "Num 1"},   {0x62, "Num 2"},     {0x63, "Num 3"},
    {0x64, "Num 4"},   {0x65, "Num 5"},     {0x66, "Num 6"},
    {0x67, "Num 7"},   {0x68, "Num 8"},     {0x69, "Num 9"},
    {0x6A, "Num *"},   {0x6B, "Num +"},     {0x6D, "Num -"},
    {0x6F, "Num /"},   {0x70, "F1"},        {0x71, "F2"},
    {0x72, "F3"},      {0x73, "F4"},        {0x74, "F5"},
    {0x75, "F6"},      {0x76, "F7"},        {0x77, "F8"},
    {0x78, "F9"},      {0x79, "F10"},       {0x7A, "F11"},
    {0x7B, "F12"},     {0xDC, ""},          {0xDB, ""},
    {0xDD, ""},        {0xBA, ""},          {0xBB, ""},
    {0xC0, ""},        {0xDE, ""},          {0xBF, ""},
    {0xE2, ""},        {0xBC, ""},          {0xBE, ""},
    {0xBD, ""},
};
constexpr int kKeyRows = sizeof keyNames / sizeof keyNames[0];
static_assert(kKeyRows == 91);
constexpr int kFirstKeyRow = 3;

constexpr UINT_PTR kPollTimer = 0x1234;
constexpr UINT kPollMs = 50;
// Print Screen combinations taken on the field itself, so that pressing them here does
// not start a capture; one already held elsewhere keeps working there.
constexpr int kPrintScreenIds[] = {666, 667, 668};
constexpr UINT kPrintScreenMods[] = {0, MOD_SHIFT, MOD_CONTROL};

void FillSystemNames() {
  for (KeyName& row : keyNames) {
    if (row.name[0] != '\0') continue;
    LONG scan = static_cast<LONG>(MapVirtualKeyA(row.key, 0)) << 16;
    GetKeyNameTextA(scan, row.name, sizeof row.name);  // cut to 15 characters
  }
}

bool IsDown(int key) {
  return (GetAsyncKeyState(key) & 0x8000) != 0;
}

}  // namespace

HotKeyEntry::HotKeyEntry(int id) : id_(id) {
  FillSystemNames();
}

std::string HotKeyEntry::TextOf(uint16_t value) {
  std::string text;
  uint8_t mods = static_cast<uint8_t>(value >> 8);
  if (mods & MOD_CONTROL) text += std::string(keyNames[0].name) + " + ";
  if (mods & MOD_SHIFT) text += std::string(keyNames[1].name) + " + ";
  if (mods & MOD_ALT) text += std::string(keyNames[2].name) + " + ";
  uint8_t key = static_cast<uint8_t>(value & 0xFF);
  if (key != 0) {
    for (int row = kFirstKeyRow; row < kKeyRows; ++row) {
      if (keyNames[row].key == key) {
        text += keyNames[row].name;
        break;
      }
    }
  }
  return text.empty() ? "(无)" : text;
}

bool HotKeyEntry::Attach(HWND edit) {
  value_ = 0;
  if (!edit) return false;
  edit_ = edit;
  oldProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EntryProc)));
  SetWindowLongPtrA(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

void HotKeyEntry::Detach() {
  if (edit_ && oldProc_) {
    SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc_));
  }
  edit_ = nullptr;
}

void HotKeyEntry::SetOwnerAndValue(HWND owner, uint16_t value) {
  if (owner != owner_) {
    Unregister();
    owner_ = owner;
  }
  value_ = value;
  ShowText();
}

bool HotKeyEntry::Register() {
  Unregister();
  if (value_ == 0) return true;
  if (RegisterHotKey(owner_, id_, value_ >> 8, value_ & 0xFF)) return true;
  SetOwnerAndValue(owner_, 0);
  return false;
}

void HotKeyEntry::Unregister() {
  UnregisterHotKey(owner_, id_);
}

void HotKeyEntry::ShowText() {
  if (!edit_) return;
  std::string text = TextOf(value_);
  SetWindowTextA(edit_, text.c_str());
  int end = static_cast<int>(text.size());
  CallWindowProcA(oldProc_, edit_, EM_SETSEL, end, end);
}

void HotKeyEntry::Poll() {
  if ((value_ & 0xFF) != 0 && !IsDown(VK_SNAPSHOT)) return;
  uint16_t code = 0;
  if (IsDown(VK_CONTROL)) code |= MOD_CONTROL << 8;
  if (IsDown(VK_SHIFT)) code |= MOD_SHIFT << 8;
  if (IsDown(VK_MENU)) code |= MOD_ALT << 8;
  for (int row = kFirstKeyRow; row < kKeyRows; ++row) {
    if (IsDown(keyNames[row].key)) {
      code |= keyNames[row].key;
      break;
    }
  }
  if (code != value_) {
    value_ = code;
    ShowText();
  }
}

LRESULT CALLBACK HotKeyEntry::EntryProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<HotKeyEntry*>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  if (!self) return DefWindowProcA(edit, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT HotKeyEntry::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      SetTimer(edit_, kPollTimer, kPollMs, nullptr);
      for (int i = 0; i < 3; ++i)
        RegisterHotKey(edit_, kPrintScreenIds[i], kPrintScreenMods[i], VK_SNAPSHOT);
      break;
    case WM_KILLFOCUS:
      KillTimer(edit_, kPollTimer);
      for (int id : kPrintScreenIds) UnregisterHotKey(edit_, id);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      value_ &= 0xFF00;
      return 0;
    case WM_CHAR:
      return 0;
    case WM_TIMER:
      if (wParam == kPollTimer) Poll();
      break;
    case WM_LBUTTONDBLCLK: {
      char text[64];
      std::snprintf(text, sizeof text, "The Hot-Key vlaue is: %d", value_);
      MessageBoxA(edit_, text, "Hot-Key Value", MB_ICONINFORMATION);
      return 0;
    }
    default:
      break;
  }
  return CallWindowProcA(oldProc_, edit_, message, wParam, lParam);
}
