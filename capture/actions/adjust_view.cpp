/*
 * Implements the Adjust dialog's display window. Its AdjustView arrives as the creation parameter,
 * is kept in GWLP_USERDATA and holds the picture, zoom, scroll, crop and mouse state. Painting
 * stretches the visible part of the DIB, fills the margin with the button face colour and draws
 * four dotted crop lines. First it copies the pixels under each line into a one-pixel strip
 * bitmap, so that a dragged line can move by restoring and re-saving its strip without a full
 * repaint. dragState selects the mouse mode: positive values drag crop lines, kDragNewRect
 * rubber-bands a new crop with XOR focus rectangles, and kDragPan scrolls with the right button. A
 * 100 ms timer keeps a drag scrolling while the mouse is beyond the edge. The dialog changes zoom
 * and crop only through ApplyZoom, ZoomToFitCrop, MoveCrop and ShowCropSize.
 */
#include "capture/actions/adjust_view.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Repeats the last mouse move while lines are dragged or a rectangle drawn, so that holding
// the mouse beyond the view's edge keeps scrolling.
constexpr UINT_PTR kDragTimer = 1;
constexpr UINT kDragTimerMs = 100;
// Strips are kept at least this long, longer when the screen is.
constexpr int32_t kMinStripLength = 4096;

// Each value indexes both the strip arrays and, through LineAt, the matching crop line.
enum Strip { kStripLeft, kStripTop, kStripRight, kStripBottom, kStripCount };

// Null until WM_NCCREATE stores the pointer.
AdjustView* ViewOf(HWND window) {
  return reinterpret_cast<AdjustView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The offsets are the ones the last Paint stored, so conversions match what is on screen.
ViewPlace PlaceOf(const AdjustView& view) {
  return {view.zoom, view.scrollX, view.scrollY, view.offsetX, view.offsetY};
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

void ShowSize(HWND label, int32_t width, int32_t height) {
  if (!label) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d x %d", width, height);
  SetWindowTextA(label, text);
}

// Any index other than the first three gives the bottom line.
int32_t* LineAt(CropLines* lines, int strip) {
  switch (strip) {
    case kStripLeft:
      return &lines->left;
    case kStripTop:
      return &lines->top;
    case kStripRight:
      return &lines->right;
    default:
      return &lines->bottom;
  }
}

bool Vertical(int strip) {
  return strip == kStripLeft || strip == kStripRight;
}

// Copies the view pixels under a line into its strip.
void SaveStrip(AdjustView* view, HDC dc, int strip, int32_t at, SIZE client) {
  if (Vertical(strip)) {
    BitBlt(view->stripDC[strip], 0, 0, 1, client.cy, dc, at, 0, SRCCOPY);
  } else {
    BitBlt(view->stripDC[strip], 0, 0, client.cx, 1, dc, 0, at, SRCCOPY);
  }
}

void RestoreStrip(AdjustView* view, HDC dc, int strip, int32_t at, SIZE client) {
  if (Vertical(strip)) {
    BitBlt(dc, at, 0, 1, client.cy, view->stripDC[strip], 0, 0, SRCCOPY);
  } else {
    BitBlt(dc, 0, at, client.cx, 1, view->stripDC[strip], 0, 0, SRCCOPY);
  }
}

// Draws at `drawn`, not at the crop. TRANSPARENT leaves the picture visible in the pen's gaps.
// Strips must be saved before this call or they would capture the dots.
void DrawLines(AdjustView* view, HDC dc, SIZE client) {
  HGDIOBJ oldPen = SelectObject(dc, view->linePen);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const CropLines& lines = view->drawn;
  for (int32_t x : {lines.left, lines.right}) {
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, client.cy);
  }
  for (int32_t y : {lines.top, lines.bottom}) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, client.cx, y);
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldPen);
}

// Moves one line to `at`: its strip goes back where it was, the two pixels where it will
// cross the perpendicular lines are taken from their strips (the picture under them), and
// the pixels at the new place become its strip. The lines are drawn again afterwards.
void MoveLine(AdjustView* view, HDC dc, int strip, int32_t at, SIZE client) {
  int32_t* line = LineAt(&view->drawn, strip);
  if (*line == at) return;
  RestoreStrip(view, dc, strip, *line, client);
  if (Vertical(strip)) {
    for (int across : {kStripTop, kStripBottom}) {
      // The horizontal strips hold picture pixels by x, so pixel `at` of each one is what lies
      // under the new crossing. Putting it back before SaveStrip keeps the perpendicular line's
      // dots out of the new strip.
      BitBlt(dc, at, *LineAt(&view->drawn, across), 1, 1, view->stripDC[across], at, 0, SRCCOPY);
    }
  } else {
    for (int across : {kStripLeft, kStripRight}) {
      BitBlt(dc, *LineAt(&view->drawn, across), at, 1, 1, view->stripDC[across], 0, at, SRCCOPY);
    }
  }
  *line = at;
  SaveStrip(view, dc, strip, at, client);
}

// Paints the picture, then the margin around it, then undoes DC changes, and only then computes
// and saves the strips and draws the lines. The offsets stored here are what PlaceOf returns
// later.
void Paint(AdjustView* view, HDC dc) {
  const SIZE client = ClientSize(view->window);
  RECT all = {0, 0, client.cx, client.cy};
  const int saved = SaveDC(dc);
  // The palette is created for each paint and deleted only after RestoreDC has selected the old
  // one back out.
  HPALETTE palette = view->palette ? CreatePalette(view->palette) : nullptr;
  if (palette) {
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  if (view->picture && view->picture->header) {
    const int32_t width = PictureWidth(*view);
    const int32_t height = PictureHeight(*view);
    // Each axis gives the source span in picture pixels, its stretched length on screen and the
    // offset where it starts.
    const PaintSpan across = PaintAxis(width, view->scrollX, view->viewWidth, view->zoom);
    const PaintSpan down = PaintAxis(height, view->scrollY, view->viewHeight, view->zoom);
    view->offsetX = across.offset;
    view->offsetY = down.offset;
    SetStretchBltMode(dc, COLORONCOLOR);
    // A bottom-up picture's source rectangle is counted from its last row.
    StretchDIBits(dc, view->offsetX, view->offsetY, across.dest, down.dest, view->scrollX,
                  height - view->scrollY - down.source, across.source, down.source,
                  view->picture->pixels, reinterpret_cast<const BITMAPINFO*>(view->picture->header),
                  DIB_RGB_COLORS, SRCCOPY);
    // With the picture clipped out, FillRect paints only the margin and the picture does not
    // flicker.
    ExcludeClipRect(dc, view->offsetX, view->offsetY, view->offsetX + across.dest,
                    view->offsetY + down.dest);
  }
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  RestoreDC(dc, saved);
  if (palette) DeleteObject(palette);
  // The lines follow the crop at the place just painted.
  view->drawn = LinesOf(PlaceOf(*view), view->crop);
  for (int strip = 0; strip < kStripCount; ++strip) {
    SaveStrip(view, dc, strip, *LineAt(&view->drawn, strip), client);
  }
  DrawLines(view, dc, client);
  // Any band on screen has just been painted over.
  view->repainted = true;
}

// Paints at once through GetDC rather than waiting for WM_PAINT; ValidateRect then drops any
// pending paint so the view is not drawn twice.
void Repaint(AdjustView* view) {
  HDC dc = GetDC(view->window);
  Paint(view, dc);
  ReleaseDC(view->window, dc);
  ValidateRect(view->window, nullptr);
}

void UpdateViewSize(AdjustView* view) {
  const SIZE client = ClientSize(view->window);
  // Never below 1 pixel on either axis.
  view->viewWidth = std::max<int32_t>(client.cx - 4, 1);
  view->viewHeight = std::max<int32_t>(client.cy - 4, 1);
}

// The range is the picture's size and the page its visible part at the current zoom.
// SIF_DISABLENOSCROLL shows disabled bars instead of hiding them when everything fits.
void SetScrollBars(AdjustView* view) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMax = PictureWidth(*view);
  info.nPage = static_cast<UINT>(VisibleSpan(view->viewWidth, view->zoom));
  info.nPos = view->scrollX;
  SetScrollInfo(view->window, SB_HORZ, &info, TRUE);
  info.nMax = PictureHeight(*view);
  info.nPage = static_cast<UINT>(VisibleSpan(view->viewHeight, view->zoom));
  info.nPos = view->scrollY;
  SetScrollInfo(view->window, SB_VERT, &info, TRUE);
}

// Scrolls to the given picture pixels (clamped); repaints at once when that moved.
bool ScrollTo(AdjustView* view, int32_t x, int32_t y) {
  x = ClampScroll(x, PictureWidth(*view), view->viewWidth, view->zoom);
  y = ClampScroll(y, PictureHeight(*view), view->viewHeight, view->zoom);
  // An unchanged position returns false without repainting.
  if (x == view->scrollX && y == view->scrollY) return false;
  view->scrollX = x;
  view->scrollY = y;
  SetScrollPos(view->window, SB_HORZ, x, TRUE);
  SetScrollPos(view->window, SB_VERT, y, TRUE);
  Repaint(view);
  return true;
}

// A line moves one picture pixel; a page moves the view's size in picture pixels, so viewWidth 400
// at zoom 2 pages by 200.
void OnScroll(AdjustView* view, int bar, int request) {
  const bool across = bar == SB_HORZ;
  const int32_t now = across ? view->scrollX : view->scrollY;
  const int32_t page =
      static_cast<int32_t>((across ? view->viewWidth : view->viewHeight) / view->zoom);
  int32_t to = now;
  switch (request) {
    case SB_LINEUP:
      to = now - 1;
      break;
    case SB_LINEDOWN:
      to = now + 1;
      break;
    case SB_PAGEUP:
      to = now - page;
      break;
    case SB_PAGEDOWN:
      to = now + page;
      break;
    case SB_THUMBTRACK: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(view->window, bar, &info);
      to = info.nTrackPos;
      break;
    }
    default:
      return;  // the thumb's final position alone changes nothing
  }
  if (across) {
    ScrollTo(view, to, view->scrollY);
  } else {
    ScrollTo(view, view->scrollX, to);
  }
}

// The anchor is kept in picture pixels, so it stays on its pixel when the view scrolls; the end is
// in view pixels. Min and max order the corners whichever way the mouse went.
RECT BandRect(const AdjustView& view, POINT end) {
  const ViewPlace place = PlaceOf(view);
  const int32_t ax = ViewX(place, view.anchorX);
  const int32_t ay = ViewY(place, view.anchorY);
  return {std::min<LONG>(ax, end.x), std::min<LONG>(ay, end.y), std::max<LONG>(ax, end.x),
          std::max<LONG>(ay, end.y)};
}

// DrawFocusRect inverts, so drawing the same rectangle again erases it.
void DrawBand(AdjustView* view, POINT end) {
  HDC dc = GetDC(view->window);
  RECT band = BandRect(*view, end);
  DrawFocusRect(dc, &band);
  ReleaseDC(view->window, dc);
}

// The picture point under the view point, kept within the picture.
POINT PicturePoint(const AdjustView& view, int32_t x, int32_t y) {
  const ViewPlace place = PlaceOf(view);
  int32_t px = PictureX(place, x);
  int32_t py = PictureY(place, y);
  ClampToPicture(PictureWidth(view), PictureHeight(view), &px, &py);
  return {px, py};
}

// Capture is released only when this window holds it.
void EndMouse(AdjustView* view) {
  view->dragState = kDragNone;
  if (GetCapture() == view->window) ReleaseCapture();
}

// Erases the band if it is still on screen and leaves the crop as it was; the label goes back to
// the crop's size.
void CancelBand(AdjustView* view) {
  if (!view->repainted) DrawBand(view, view->bandEnd);
  view->repainted = true;
  EndMouse(view);
  ShowCropSize(*view);
}

void OnMouseMove(AdjustView* view, int32_t x, int32_t y) {
  // Stored for OnDragTimer, which replays this position.
  view->mouse = {x, y};
  if (view->dragState > 0) {
    CropRect crop = view->crop;
    // DragCropLines returns the next drag state, which can name a different line once the dragged
    // one crosses its opposite.
    view->dragState = DragCropLines(PlaceOf(*view), PictureWidth(*view), PictureHeight(*view),
                                    view->dragState, x, y, &crop);
    MoveCrop(view, crop);
  } else if (view->dragState == kDragNewRect) {
    // The end is snapped to a picture pixel inside the picture and converted back, so the band
    // lies on whole pixels. The old band is erased before the new one is drawn.
    const POINT point = PicturePoint(*view, x, y);
    const ViewPlace place = PlaceOf(*view);
    const POINT end = {ViewX(place, point.x), ViewY(place, point.y)};
    if (!view->repainted) DrawBand(view, view->bandEnd);
    DrawBand(view, end);
    view->bandEnd = end;
    view->repainted = false;
    ShowSize(view->sizeLabel, std::abs(point.x - view->anchorX), std::abs(point.y - view->anchorY));
  } else if (view->dragState == kDragPan) {
    // Movement is counted in whole picture pixels, and an axis's anchor advances only when it
    // moved one, so small steps add up. At zoom 4, 3 pixels give dx 0; 4 give dx 1. Subtracting dx
    // makes the picture follow the mouse.
    const int32_t dx = static_cast<int32_t>((x - view->anchorX) / view->zoom);
    const int32_t dy = static_cast<int32_t>((y - view->anchorY) / view->zoom);
    if (dx != 0) view->anchorX = x;
    if (dy != 0) view->anchorY = y;
    if (dx != 0 || dy != 0) ScrollTo(view, view->scrollX - dx, view->scrollY - dy);
  }
}

void OnLeftUp(AdjustView* view, int32_t x, int32_t y) {
  // Releases after a line drag or a pan just end the operation.
  if (view->dragState != kDragNewRect) {
    EndMouse(view);
    return;
  }
  const POINT point = PicturePoint(*view, x, y);
  CropRect rect;
  // A release on the anchor's row or column leaves the band following the mouse.
  if (!RectFromPoints(view->anchorX, view->anchorY, point.x, point.y, &rect)) return;
  EndMouse(view);
  view->crop = rect;
  ZoomToFitCrop(view);  // its repaint removes the band
  ShowCropSize(*view);
}

void OnLeftDown(AdjustView* view, int32_t x, int32_t y) {
  SetFocus(view->window);
  // A band left open by a release on the anchor's row or column is finished by the next left
  // press.
  if (view->dragState == kDragNewRect) {
    OnLeftUp(view, x, y);
    return;
  }
  // A line drag or pan is running, so this press is ignored.
  if (view->dragState != kDragNone) return;
  const int32_t hit = HitLines(view->drawn, x, y);
  view->mouse = {x, y};
  // A line drag anchors in view pixels, while a new band anchors on the picture pixel under the
  // mouse.
  if (hit != 0) {
    view->dragState = hit;
    view->anchorX = x;
    view->anchorY = y;
  } else {
    const POINT anchor = PicturePoint(*view, x, y);
    view->dragState = kDragNewRect;
    view->anchorX = anchor.x;
    view->anchorY = anchor.y;
    view->repainted = true;  // no band drawn yet
  }
  // Capture keeps moves arriving when the mouse leaves the view, which the drag timer needs.
  SetCapture(view->window);
}

void OnRightDown(AdjustView* view, int32_t x, int32_t y) {
  // A right press cancels a band and starts panning only when idle; during a line drag it does
  // nothing.
  if (view->dragState == kDragNewRect) {
    CancelBand(view);
  } else if (view->dragState == kDragNone) {
    view->dragState = kDragPan;
    view->anchorX = x;
    view->anchorY = y;
    SetCapture(view->window);
  }
}

// Beyond the view's edge the drag scrolls by the overshoot; then the last move is repeated.
// Inside the view nothing has changed since that move, and repeating it would move a line
// that has just swapped roles with its opposite by the pixel between the two roles' readings
// of the mouse.
void OnDragTimer(AdjustView* view) {
  if (view->dragState <= 0 && view->dragState != kDragNewRect) return;
  const SIZE client = ClientSize(view->window);
  const POINT at = view->mouse;
  // The distance beyond the client edge, signed. With a width of 500, x 510 gives 11 and x -5
  // gives -5.
  const int32_t overX = at.x < 0 ? at.x : (at.x >= client.cx ? at.x - client.cx + 1 : 0);
  const int32_t overY = at.y < 0 ? at.y : (at.y >= client.cy ? at.y - client.cy + 1 : 0);
  if (overX == 0 && overY == 0) return;
  ScrollTo(view, view->scrollX + OvershootScroll(overX, view->zoom),
           view->scrollY + OvershootScroll(overY, view->zoom));
  // Replays the last move so that the line or band follows the scrolled picture.
  OnMouseMove(view, at.x, at.y);
}

// Only the turn's direction counts: toward the user (a negative delta) zooms in.
void OnWheel(AdjustView* view, int delta) {
  const int32_t step = view->zoomStep + (delta < 0 ? 1 : -1);
  // A zero delta or a step past either end changes nothing; otherwise the slider is moved to
  // match.
  if (delta == 0 || step < 0 || step >= kZoomSteps) return;
  SendMessageA(view->zoomSlider, TBM_SETPOS, TRUE, step);
  ApplyZoom(view, step);
}

// Asks at the cursor's current position which line would be hit, and uses the cross away from any
// line.
void SetCursorByHit(const AdjustView& view) {
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(view.window, &at);
  LPCSTR shape = IDC_CROSS;
  switch (CursorOfHit(HitLines(view.drawn, at.x, at.y))) {
    case LineCursor::kSizeWE:
      shape = IDC_SIZEWE;
      break;
    case LineCursor::kSizeNS:
      shape = IDC_SIZENS;
      break;
    case LineCursor::kSizeNWSE:
      shape = IDC_SIZENWSE;
      break;
    case LineCursor::kSizeNESW:
      shape = IDC_SIZENESW;
      break;
    case LineCursor::kCross:
      break;
  }
  SetCursor(LoadCursorA(nullptr, shape));
}

// Strips are sized to the virtual screen (at least kMinStripLength), so any client size fits
// without making them again on resize.
void CreateStrips(AdjustView* view) {
  HDC screen = GetDC(nullptr);
  const int32_t across = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), kMinStripLength);
  const int32_t down = std::max(GetSystemMetrics(SM_CYVIRTUALSCREEN), kMinStripLength);
  for (int strip = 0; strip < kStripCount; ++strip) {
    view->stripDC[strip] = CreateCompatibleDC(screen);
    view->stripBitmap[strip] = Vertical(strip) ? CreateCompatibleBitmap(screen, 1, down)
                                               : CreateCompatibleBitmap(screen, across, 1);
    view->stripOld[strip] = SelectObject(view->stripDC[strip], view->stripBitmap[strip]);
  }
  ReleaseDC(nullptr, screen);
  view->linePen = CreatePen(PS_DOT, 1, RGB(0, 0, 255));
}

// Each strip's original bitmap is selected back in before its own bitmap is deleted.
void DestroyStrips(AdjustView* view) {
  for (int strip = 0; strip < kStripCount; ++strip) {
    SelectObject(view->stripDC[strip], view->stripOld[strip]);
    DeleteObject(view->stripBitmap[strip]);
    DeleteDC(view->stripDC[strip]);
    view->stripDC[strip] = nullptr;
  }
  DeleteObject(view->linePen);
  view->linePen = nullptr;
}

LRESULT CALLBACK DisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  AdjustView* view = ViewOf(window);
  // WM_NCCREATE is the first message that carries the creation parameter. Messages before it find
  // no view and get default handling.
  if (message == WM_NCCREATE) {
    view = static_cast<AdjustView*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    view->window = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
  }
  if (!view) return DefWindowProcA(window, message, wParam, lParam);
  // Signed, so positions left of or above the client while the mouse is captured are negative,
  // which OnDragTimer reads as overshoot.
  const int32_t x = static_cast<short>(LOWORD(lParam));
  const int32_t y = static_cast<short>(HIWORD(lParam));
  // A registered wheel message carries the delta in wParam itself.
  if (message == view->wheelMessage && view->wheelMessage != 0) {
    OnWheel(view, static_cast<int>(wParam));
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      CreateStrips(view);
      // The timer runs for the window's whole life; OnDragTimer returns at once when there is no
      // drag.
      SetTimer(window, kDragTimer, kDragTimerMs, nullptr);
      return 0;
    case WM_DESTROY:
      KillTimer(window, kDragTimer);
      DestroyStrips(view);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      Repaint(view);  // always the whole view, so that the strips hold no stale lines
      return 0;
    }
    case WM_SIZE:
      // Only the view size is updated here; the dialog's OnSize calls ApplyZoom after resizing
      // this window.
      UpdateViewSize(view);
      return 0;
    case WM_HSCROLL:
      OnScroll(view, SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      OnScroll(view, SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(view, GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_SETCURSOR:
      // Outside the client area (border and scroll bars) the default cursor applies.
      if (LOWORD(lParam) != HTCLIENT) break;
      SetCursorByHit(*view);
      return TRUE;
    case WM_MOUSEMOVE:
      // During a drag the cursor keeps the shape it had when the drag began.
      if (view->dragState == kDragNone) SetCursorByHit(*view);
      OnMouseMove(view, x, y);
      return 0;
    case WM_LBUTTONDOWN:
      OnLeftDown(view, x, y);
      return 0;
    case WM_LBUTTONUP:
      OnLeftUp(view, x, y);
      return 0;
    case WM_RBUTTONDOWN:
      OnRightDown(view, x, y);
      return 0;
    case WM_RBUTTONUP:
      // A right release ends only a pan.
      if (view->dragState == kDragPan) EndMouse(view);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse (a switch to another program): the operation ends.
      if (reinterpret_cast<HWND>(lParam) != window && view->dragState != kDragNone) {
        // The band is erased if it is on screen; capture is already gone, so none is released.
        if (view->dragState == kDragNewRect && !view->repainted) DrawBand(view, view->bandEnd);
        view->repainted = true;
        view->dragState = kDragNone;
        ShowCropSize(*view);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kDragTimer) OnDragTimer(view);
      return 0;
    case WM_GETDLGCODE:
      // The dialog manager leaves arrow keys to this window instead of moving focus between
      // controls.
      return DLGC_WANTARROWS;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Registers the class once per instance; later calls find it and return true.
bool RegisterDisplayClass(HINSTANCE instance) {
  WNDCLASSA windowClass{};
  if (GetClassInfoA(instance, kDisplayClass, &windowClass)) return true;
  windowClass.lpfnWndProc = DisplayProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kDisplayClass;
  return RegisterClassA(&windowClass) != 0;
}

// The view is passed as the creation parameter and picked up at WM_NCCREATE, so it must outlive
// the window.
HWND CreateDisplayWindow(HWND parent, const RECT& place, int id, AdjustView* view) {
  return CreateWindowExA(0, kDisplayClass, "",
                         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP,
                         place.left, place.top, place.right - place.left, place.bottom - place.top,
                         parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)),
                         view);
}

// 0 with no picture; the same holds for the height.
int32_t PictureWidth(const AdjustView& view) {
  return view.picture && view.picture->header ? view.picture->header->biWidth : 0;
}

int32_t PictureHeight(const AdjustView& view) {
  return view.picture && view.picture->header ? view.picture->header->biHeight : 0;
}

// Clamps the step into the table, then centres the scroll on the crop. The view size is measured
// again after SetScrollBars because the bars may change the client area.
void ApplyZoom(AdjustView* view, int32_t step) {
  view->zoomStep = std::max<int32_t>(0, std::min<int32_t>(step, kZoomSteps - 1));
  view->zoom = kZoomTable[view->zoomStep];
  UpdateViewSize(view);
  if (view->zoomGroup) {
    char text[32];
    // A zoom of 1.5 shows "150 %".
    std::snprintf(text, sizeof text, "%.0f %%", view->zoom * 100);
    SetWindowTextA(view->zoomGroup, text);
  }
  const CropRect& crop = view->crop;
  view->scrollX =
      CentredScroll(crop.left, crop.right, PictureWidth(*view), view->viewWidth, view->zoom);
  view->scrollY =
      CentredScroll(crop.top, crop.bottom, PictureHeight(*view), view->viewHeight, view->zoom);
  SetScrollBars(view);
  UpdateViewSize(view);  // the scroll bars may have changed the client area
  Repaint(view);
}

// The step fits the crop's size into the view; the slider is set to match before the zoom is
// applied.
void ZoomToFitCrop(AdjustView* view) {
  UpdateViewSize(view);
  const int32_t step =
      ZoomToFit(view->crop.right - view->crop.left, view->crop.bottom - view->crop.top,
                view->viewWidth, view->viewHeight);
  if (view->zoomSlider) SendMessageA(view->zoomSlider, TBM_SETPOS, TRUE, step);
  ApplyZoom(view, step);
}

// Moves the four lines through their strips without repainting the picture, which keeps line drags
// fast; the vertical lines move before the horizontal ones.
void MoveCrop(AdjustView* view, const CropRect& crop) {
  view->crop = crop;
  const CropLines want = LinesOf(PlaceOf(*view), crop);
  const SIZE client = ClientSize(view->window);
  HDC dc = GetDC(view->window);
  MoveLine(view, dc, kStripLeft, want.left, client);
  MoveLine(view, dc, kStripRight, want.right, client);
  MoveLine(view, dc, kStripTop, want.top, client);
  MoveLine(view, dc, kStripBottom, want.bottom, client);
  DrawLines(view, dc, client);
  ReleaseDC(view->window, dc);
  ShowCropSize(*view);
}

// Shows the crop's width and height in picture pixels.
void ShowCropSize(const AdjustView& view) {
  ShowSize(view.sizeLabel, view.crop.right - view.crop.left, view.crop.bottom - view.crop.top);
}
