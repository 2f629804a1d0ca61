#include "capture/app/link_window.h"

#include <shellapi.h>

#include <string>

#include "capture/app/app_state.h"
#include "common/win/hand_cursor.h"
#include "common/win/window_text.h"

namespace {

constexpr char kClassName[] = "CHyperlinkWnd";
constexpr COLORREF kLinkColour = RGB(0, 0, 255);
constexpr COLORREF kVisitedColour = RGB(128, 0, 128);
constexpr int kFontHeight = 16;
constexpr int kBaseDpi = 96;
constexpr int kTextBytes = 260;
// Room around the text for the focus rectangle.
constexpr int kExtraWidth = 4;
constexpr int kExtraHeight = 2;
constexpr int kLeftShift = 2;

struct LinkState {
  std::string address;
  HFONT font = nullptr;
  bool visited = false;
};

LinkState* StateOf(HWND link) {
  return reinterpret_cast<LinkState*>(GetWindowLongPtrA(link, GWLP_USERDATA));
}

void Paint(HWND link, const LinkState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(link, &paint);
  RECT client;
  GetClientRect(link, &client);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, state.visited ? kVisitedColour : kLinkColour);
  HGDIOBJ old = SelectObject(dc, state.font);
  std::string text = WindowText(link);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &client,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (GetFocus() == link) DrawFocusRect(dc, &client);
  SelectObject(dc, old);
  EndPaint(link, &paint);
}

// One visit: the colour changes at once, then the shell opens the address.
void Follow(HWND link, LinkState* state) {
  state->visited = true;
  InvalidateRect(link, nullptr, TRUE);
  UpdateWindow(link);
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(
      GetParent(link), nullptr, state->address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) MessageBeep(MB_ICONEXCLAMATION);
}

LRESULT CALLBACK LinkProc(HWND link, UINT message, WPARAM wParam, LPARAM lParam) {
  LinkState* state = StateOf(link);
  switch (message) {
    case WM_NCDESTROY:
      if (state) {
        if (state->font) DeleteObject(state->font);
        delete state;
        SetWindowLongPtrA(link, GWLP_USERDATA, 0);
      }
      break;
    case WM_PAINT:
      if (!state) break;
      Paint(link, *state);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(link, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      // The capture marks a press that began on the link; a release after a press
      // elsewhere must not follow it.
      SetFocus(link);
      SetCapture(link);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() != link) return 0;
      ReleaseCapture();
      if (state && GetFocus() == link) Follow(link, state);
      return 0;
    case WM_KEYDOWN:
      // The first press only, not the repeats of a held key.
      if (wParam == VK_SPACE && (lParam & (1 << 30)) == 0 && state) Follow(link, state);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(link, message, wParam, lParam);
}

bool RegisterLinkClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSA linkClass{};
  linkClass.lpfnWndProc = LinkProc;
  linkClass.hInstance = process.instance;
  linkClass.hCursor = CreateHandCursor(process.instance, 0, 1);
  linkClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  linkClass.lpszClassName = kClassName;
  registered = RegisterClassA(&linkClass) != 0;
  return registered;
}

}  // namespace

HWND AttachLinkWindow(HWND dialog, int id, const char* address) {
  HWND placeholder = GetDlgItem(dialog, id);
  if (!placeholder || !RegisterLinkClass()) return nullptr;
  char text[kTextBytes] = {};
  GetWindowTextA(placeholder, text, sizeof text);
  RECT place;
  GetWindowRect(placeholder, &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  // The link takes the static's place in the tab order too.
  HWND before = GetWindow(placeholder, GW_HWNDPREV);
  DestroyWindow(placeholder);

  // The font's height is given for 96 dots per inch; the dialog around it grows with the
  // screen's setting, so the link does too.
  HDC screen = GetDC(dialog);
  const int fontHeight = MulDiv(kFontHeight, GetDeviceCaps(screen, LOGPIXELSY), kBaseDpi);
  ReleaseDC(dialog, screen);
  HFONT font = CreateFontA(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_ROMAN, "Times New Roman");
  SIZE extent = TextExtent(dialog, font, text);
  int width = extent.cx + kExtraWidth;
  int height = extent.cy + kExtraHeight;
  int left = place.left + (place.right - place.left - width) / 2 - kLeftShift;
  HWND link = CreateWindowExA(
      0, kClassName, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, left, place.top, width, height,
      dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), process.instance, nullptr);
  if (!link) {
    if (font) DeleteObject(font);
    return nullptr;
  }
  SetWindowLongPtrA(link, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(new LinkState{address, font, false}));
  SetWindowPos(link, before ? before : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return link;
}
