// The selection overlay "ScrivelProCaptureWnd": a topmost window over the whole virtual
// screen (every monitor) that shows the frozen screen and the selection feedback on it: the
// dotted rubber band of the rectangle mode, the 5-pixel inverted frame round the window under
// the mouse in the window mode, and the size read-out. The right button or the wheel switches
// between the two modes; a lower-case action letter picks the action; Escape cancels. Its
// state is kept in screen coordinates; the window's own (client) coordinates begin at the
// virtual screen's top-left corner.
#include <windows.h>

#include <cstdio>
#include <utility>

#include "capture/grab/capture_engine.h"
#include "capture/rules/monitors.h"
#include "capture/rules/readout_box.h"

namespace {

constexpr char kOverlayClass[] = "ScrivelProCaptureWnd";
constexpr UINT WM_OVERLAY_FOCUS = WM_USER + 1;
constexpr int kFrameThickness = 5;
const RECT kNoAnchor = {-1, -1, -1, -1};
const RECT kNoHighlight = {-10, -10, -10, -10};

struct OverlayState {
  RECT anchorRect;  // mode 0: (x0, y0) where the drag began, (x1, y1) the mouse
  bool dragging;
  RECT highlightRect;  // mode 1: the framed window
  bool bandShown;
  bool boxShown;
  RECT box;
  char boxText[32];
  HFONT shownFont;   // the font of the read-out shown
  HFONT scaledFont;  // the message font scaled for a monitor of another scale, or null
  UINT scaledFontDpi;
};

OverlayState overlay;

using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

// The dots per inch of the monitor at `at`, where the system can tell them per monitor (from
// Windows 8.1 on); otherwise, and on a failure, the system's.
UINT MonitorDpi(POINT at, UINT systemDpi) {
  static const auto getDpi = [] {
    HMODULE shcore = LoadLibraryA("shcore.dll");
    return shcore ? reinterpret_cast<GetDpiForMonitorFunction>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  UINT x = 0;
  UINT y = 0;
  if (!getDpi ||
      FAILED(getDpi(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), kEffectiveDpi, &x, &y)) ||
      y == 0) {
    return systemDpi;
  }
  return y;
}

void ReleaseScaledFont() {
  if (overlay.scaledFont) DeleteObject(overlay.scaledFont);
  overlay.scaledFont = nullptr;
  overlay.scaledFontDpi = 0;
}

// The program's message font is made for the system's dots per inch; on a monitor of another
// scale the read-out gets a copy of it scaled to that monitor.
HFONT BoxFontAt(HDC dc, POINT at) {
  const UINT systemDpi = static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSY));
  const UINT dpi = MonitorDpi(at, systemDpi);
  if (dpi == systemDpi || systemDpi == 0) return capture.options.font;
  if (overlay.scaledFont && overlay.scaledFontDpi == dpi) return overlay.scaledFont;
  LOGFONTA font{};
  if (!GetObjectA(capture.options.font, sizeof font, &font)) return capture.options.font;
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
  font.lfWidth = MulDiv(font.lfWidth, static_cast<int>(dpi), static_cast<int>(systemDpi));
  HFONT scaled = CreateFontIndirectA(&font);
  if (!scaled) return capture.options.font;
  ReleaseScaledFont();
  overlay.scaledFont = scaled;
  overlay.scaledFontDpi = dpi;
  return scaled;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT Normalised(const RECT& r) {
  RECT n = r;
  if (n.left > n.right) std::swap(n.left, n.right);
  if (n.top > n.bottom) std::swap(n.top, n.bottom);
  return n;
}

bool HaveHighlight() {
  return !SameRect(overlay.highlightRect, kNoHighlight);
}

void InvertFrame(HDC dc, const RECT& r) {
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  PatBlt(dc, r.left, r.top, kFrameThickness, height, DSTINVERT);
  PatBlt(dc, r.right - kFrameThickness, r.top, kFrameThickness, height, DSTINVERT);
  PatBlt(dc, r.left + kFrameThickness, r.top, width - 2 * kFrameThickness, kFrameThickness,
         DSTINVERT);
  PatBlt(dc, r.left + kFrameThickness, r.bottom - kFrameThickness, width - 2 * kFrameThickness,
         kFrameThickness, DSTINVERT);
}

void DrawBox(HDC dc) {
  RECT box = overlay.box;
  FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &box, BDR_RAISEDINNER, BF_RECT);
  HGDIOBJ oldFont = SelectObject(dc, overlay.shownFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextA(dc, overlay.boxText, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
}

// Everything the overlay shows, drawn over the frozen screen into `dc`.
void DrawFeedback(HDC dc) {
  if (overlay.bandShown) {
    RECT band = capture.selection;
    band.right += 1;  // both corner pixels inside the dotted frame
    band.bottom += 1;
    DrawFocusRect(dc, &band);
  }
  if (HaveHighlight()) InvertFrame(dc, overlay.highlightRect);
  if (overlay.boxShown) DrawBox(dc);
}

RECT FeedbackBounds() {
  RECT bounds{};
  if (overlay.bandShown) {
    RECT band = {capture.selection.left, capture.selection.top, capture.selection.right + 1,
                 capture.selection.bottom + 1};
    UnionRect(&bounds, &bounds, &band);
  }
  if (HaveHighlight()) UnionRect(&bounds, &bounds, &overlay.highlightRect);
  if (overlay.boxShown) UnionRect(&bounds, &bounds, &overlay.box);
  return bounds;
}

// Repaints where the feedback was and where it is after `change`.
template <typename Change>
void UpdateFeedback(HWND window, Change change) {
  RECT before = FeedbackBounds();
  change();
  RECT after = FeedbackBounds();
  OffsetRect(&before, -capture.screenLeft, -capture.screenTop);
  OffsetRect(&after, -capture.screenLeft, -capture.screenTop);
  InvalidateRect(window, &before, FALSE);
  InvalidateRect(window, &after, FALSE);
  UpdateWindow(window);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const RECT& area = paint.rcPaint;
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  if (width > 0 && height > 0 && capture.frozenDC) {
    // Composed off screen, so the feedback never flickers.
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    if (buffer && bitmap) {
      HGDIOBJ old = SelectObject(buffer, bitmap);
      BitBlt(buffer, 0, 0, width, height, capture.frozenDC, area.left, area.top, SRCCOPY);
      // The feedback is in screen coordinates.
      SetViewportOrgEx(buffer, -area.left - capture.screenLeft, -area.top - capture.screenTop,
                       nullptr);
      DrawFeedback(buffer);
      SetViewportOrgEx(buffer, 0, 0, nullptr);
      BitBlt(dc, area.left, area.top, width, height, buffer, 0, 0, SRCCOPY);
      SelectObject(buffer, old);
    } else {
      BitBlt(dc, area.left, area.top, width, height, capture.frozenDC, area.left, area.top,
             SRCCOPY);
    }
    if (bitmap) DeleteObject(bitmap);
    if (buffer) DeleteDC(buffer);
  }
  EndPaint(window, &paint);
}

// The read-out for `r` (inclusive), placed by the corner rule on the monitor the pointer
// (`pointer`) is on.
void ShowBoxFor(HWND window, const RECT& r, POINT pointer) {
  std::snprintf(overlay.boxText, sizeof overlay.boxText, "%ld x %ld", r.right - r.left + 1L,
                r.bottom - r.top + 1L);
  HDC dc = GetDC(window);
  overlay.shownFont = BoxFontAt(dc, pointer);
  HGDIOBJ oldFont = SelectObject(dc, overlay.shownFont);
  RECT text{};
  DrawTextA(dc, overlay.boxText, -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
  int32_t w = text.right - text.left + 11;
  int32_t h = text.bottom - text.top + 8;
  int32_t dx = overlay.anchorRect.right - overlay.anchorRect.left;
  int32_t dy = overlay.anchorRect.bottom - overlay.anchorRect.top;
  const int32_t on = NearestMonitor(capture.monitors, capture.monitorCount, pointer.x, pointer.y);
  const ScreenRect& monitor = capture.monitors[on];
  ReadoutPlace at = PlaceReadoutOnMonitor(r.left, r.top, r.right, r.bottom, monitor, w, h, dx, dy);
  overlay.box = {at.x, at.y, at.x + w, at.y + h};
  overlay.boxShown = true;
}

void SetAnchor(HWND window, const RECT& anchor) {
  UpdateFeedback(window, [&] {
    overlay.anchorRect = anchor;
    capture.selection = Normalised(anchor);
    overlay.bandShown = true;
    // The moving corner is where the pointer is.
    ShowBoxFor(window, capture.selection, POINT{anchor.right, anchor.bottom});
  });
}

void Frame(HWND window, RECT windowRect, POINT pointer) {
  const ScreenRect clamped = ClampToScreen(
      {windowRect.left, windowRect.top, windowRect.right, windowRect.bottom}, VirtualScreenRect());
  const RECT r = {clamped.left, clamped.top, clamped.right, clamped.bottom};
  if (SameRect(r, overlay.highlightRect)) return;
  UpdateFeedback(window, [&] {
    overlay.highlightRect = r;
    capture.selection = r;
    RECT inclusive = {r.left, r.top, r.right - 1, r.bottom - 1};
    ShowBoxFor(window, inclusive, pointer);
  });
}

// The visible window under the point, descending into its visible children.
HWND WindowUnderMouse(HWND self, POINT at) {
  HWND found = nullptr;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    RECT r{};
    if (w == self || !IsWindowVisible(w) || !GetWindowRect(w, &r) || !PtInRect(&r, at)) continue;
    found = w;
    break;
  }
  if (!found) return nullptr;
  for (;;) {
    POINT client = at;
    ScreenToClient(found, &client);
    // Hidden children (the other pages of a tabbed dialog) are not what the user sees.
    HWND child = ChildWindowFromPointEx(found, client, CWP_SKIPINVISIBLE);
    if (!child || child == found) return found;
    found = child;
  }
}

void FrameWindowUnderMouse(HWND window) {
  POINT at{};
  GetCursorPos(&at);
  HWND target = WindowUnderMouse(window, at);
  RECT r{};
  if (target && GetWindowRect(target, &r)) Frame(window, r, at);
}

void ClearHighlight(HWND window) {
  UpdateFeedback(window, [] {
    overlay.highlightRect = kNoHighlight;
    overlay.boxShown = false;
  });
}

void Grab() {
  ReleaseCapture();
  overlay.bandShown = false;
  overlay.boxShown = false;
  GrabSelection();
  FinishCapture();
}

void OnLeftButtonUp(HWND window) {
  switch (capture.options.mode) {
    case kModeRectangle:
      if (!overlay.dragging) return;  // no press seen yet
      overlay.dragging = true;
      // A press without a move is no rectangle yet: the next click completes it.
      if (capture.selection.left == capture.selection.right &&
          capture.selection.top == capture.selection.bottom) {
        return;
      }
      overlay.dragging = false;
      Grab();
      return;
    default:
      // A click before the mouse moved frames the window under it first.
      if (!HaveHighlight()) FrameWindowUnderMouse(window);
      if (HaveHighlight()) Grab();
      return;
  }
}

void OnLeftButtonDown(HWND window, int x, int y) {
  if (capture.options.mode != kModeRectangle) return;
  if (overlay.dragging) {
    OnLeftButtonUp(window);
    return;
  }
  SetCapture(window);
  SetAnchor(window, RECT{x, y, x, y});
  overlay.dragging = true;
}

void OnMouseMove(HWND window, int x, int y) {
  if (capture.options.mode == kModeRectangle) {
    if (overlay.dragging) {
      SetAnchor(window, RECT{overlay.anchorRect.left, overlay.anchorRect.top, x, y});
    }
  } else if (capture.options.mode == kModeWindow) {
    FrameWindowUnderMouse(window);
  }
}

// The right button and the wheel switch between the rectangle and the window mode; the
// stored setting changes, so the next capture starts in the mode used last.
void SwitchMode(HWND window) {
  if (capture.options.mode != kModeRectangle) {
    ClearHighlight(window);
    capture.options.mode = kModeRectangle;
  } else if (!overlay.dragging) {
    capture.options.mode = kModeWindow;
    FrameWindowUnderMouse(window);
  }
}

void OnChar(char c) {
  switch (c) {
    case 'p':
    case 'c':
    case 't':
    case 's':
    case 'a':
    case 'd':
      capture.actionLetter = static_cast<char>(c - 'a' + 'A');
      break;
    default:
      capture.actionLetter = 0;
      break;
  }
}

void OnCreate(HWND window) {
  overlay = OverlayState{};
  overlay.anchorRect = kNoAnchor;
  overlay.highlightRect = kNoHighlight;
  capture.actionLetter = 0;
  capture.selection = kNoAnchor;
  PostMessageA(window, WM_OVERLAY_FOCUS, 0, 0);
}

// Once the grab is done the overlay only waits to be closed: a click or a key then would
// start another grab of a picture already handed on.
bool IgnoredAfterGrab(UINT message) {
  if (capture.phase == CapturePhase::kSelecting) return false;
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message == capture.options.wheelMessage && message != 0);
}

LRESULT CALLBACK OverlayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Mouse positions in screen coordinates (the overlay's client area begins at the virtual
  // screen's corner).
  int x = static_cast<short>(LOWORD(lParam)) + capture.screenLeft;
  int y = static_cast<short>(HIWORD(lParam)) + capture.screenTop;
  if (IgnoredAfterGrab(message)) return 0;
  if (message == capture.options.wheelMessage && message != 0) {
    SwitchMode(window);
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(window, x, y);
      return 0;
    case WM_LBUTTONUP:
      OnLeftButtonUp(window);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(window, x, y);
      return 0;
    case WM_RBUTTONDOWN:
      SwitchMode(window);
      return 0;
    case WM_MOUSEWHEEL:
      SendMessageA(window, capture.options.wheelMessage, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        overlay.dragging = false;
        DestroyWindow(window);
      }
      return 0;
    case WM_CHAR:
      OnChar(static_cast<char>(wParam));
      return 0;
    case WM_OVERLAY_FOCUS:
      SetFocus(window);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) ReleaseCapture();
      return 0;
    case WM_DESTROY:
      ReleaseCapture();
      ReleaseScaledFont();
      OverlayClosed();
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterOverlayClass(HINSTANCE instance) {
  WNDCLASSA overlayClass{};
  overlayClass.lpfnWndProc = OverlayProc;
  overlayClass.hInstance = instance;
  overlayClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
  overlayClass.lpszClassName = kOverlayClass;
  return RegisterClassA(&overlayClass) != 0;
}

HWND CreateOverlay() {
  return CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kOverlayClass, "", WS_POPUP,
                         capture.screenLeft, capture.screenTop, capture.screenWidth,
                         capture.screenHeight, nullptr, nullptr, capture.options.instance, nullptr);
}
