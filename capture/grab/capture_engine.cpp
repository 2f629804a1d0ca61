#include "capture/grab/capture_engine.h"

#include <mmsystem.h>

#include <cstring>
#include <iterator>
#include <utility>

#include "capture/cursorlib/get_current_cursor.h"
#include "capture/rules/display_mode.h"
#include "capture/rules/grab_area.h"
#include "capture/rules/monitors.h"
#include "imaging/convert_capture.h"

CaptureState capture;

namespace {

// Keys of the action letters, waited for in this order before the action runs, so that
// a held letter does not reach the window the action opens.
constexpr int kActionKeys[] = {'P', 'C', 'T', 'S', 'A', 'D'};
constexpr UINT kKeyPollMs = 100;

HPALETTE SelectSystemPalette(HDC screen) {
  LOGPALETTE* shared = capture.options.palette;
  if (!shared) return nullptr;
  GetSystemPaletteEntries(screen, 0, shared->palNumEntries, shared->palPalEntry);
  HPALETTE palette = CreatePalette(shared);
  if (palette) {
    SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
  }
  return palette;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  const ScreenRect area = {r.left, r.top, r.right, r.bottom};
  const bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  if (capture.monitorCount == CaptureState::kMaxMonitors) {
    if (primary) capture.monitors[0] = area;  // the primary is never left out
    return TRUE;
  }
  ScreenRect* slot = &capture.monitors[capture.monitorCount++];
  *slot = area;
  // The primary goes first: the whole-screen mode falls back to it.
  if (primary) std::swap(*slot, capture.monitors[0]);
  return TRUE;
}

// The monitors of this moment; the virtual screen as one monitor when they cannot be had.
void FindMonitors() {
  capture.monitorCount = 0;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, 0);
  if (capture.monitorCount == 0) {
    capture.monitors[0] = VirtualScreenRect();
    capture.monitorCount = 1;
  }
}

// Takes a copy of the whole virtual screen into a 32-bit bottom-up DIB section: what the
// overlay shows and what the grab reads, row by row, without another trip through the
// display.
bool FreezeScreen() {
  capture.screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  capture.screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  capture.screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  capture.screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (capture.screenWidth < 1 || capture.screenHeight < 1) return false;
  FindMonitors();
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HPALETTE palette = SelectSystemPalette(screen);
  capture.displayBits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  BITMAPINFO layout{};
  layout.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  layout.bmiHeader.biWidth = capture.screenWidth;
  layout.bmiHeader.biHeight = capture.screenHeight;
  layout.bmiHeader.biPlanes = 1;
  layout.bmiHeader.biBitCount = 32;
  layout.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  capture.frozenDC = CreateCompatibleDC(screen);
  capture.frozenBitmap = CreateDIBSection(screen, &layout, DIB_RGB_COLORS, &bits, nullptr, 0);
  capture.frozenBits = static_cast<uint8_t*>(bits);
  bool ok = capture.frozenDC && capture.frozenBitmap && bits;
  if (ok) {
    capture.frozenOld = SelectObject(capture.frozenDC, capture.frozenBitmap);
    ok = BitBlt(capture.frozenDC, 0, 0, capture.screenWidth, capture.screenHeight, screen,
                capture.screenLeft, capture.screenTop, SRCCOPY | CAPTUREBLT) != 0;
  }
  ReleaseDC(nullptr, screen);
  if (palette) DeleteObject(palette);
  if (!ok) ReleaseFrozenScreen();
  return ok;
}

// Paints the mouse cursor into the frozen screen with its hot spot where the pointer is.
void PaintCursor() {
  HCURSOR cursor = nullptr;
  int x = 0;
  int y = 0;
  if (!GetCurrentCursor(&cursor, &x, &y) || !cursor) return;
  ICONINFO info{};
  if (GetIconInfo(cursor, &info)) {
    DrawIconEx(capture.frozenDC, x - static_cast<int>(info.xHotspot) - capture.screenLeft,
               y - static_cast<int>(info.yHotspot) - capture.screenTop, cursor, 0, 0, 0, nullptr,
               DI_NORMAL);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  DestroyCursor(cursor);
}

void PlayCaptureSound() {
  if (capture.options.soundResource == 0) return;
  // Without an output device the sound system would only fail, slowly, at every capture.
  static const bool haveOutput = waveOutGetNumDevs() > 0;
  if (!haveOutput) return;
  PlaySoundA(MAKEINTRESOURCEA(capture.options.soundResource), capture.options.instance,
             SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}

bool WholeScreenOrActiveWindow() {
  return capture.options.mode == kModeScreen || capture.options.mode == kModeActiveWindow;
}

ScreenRect ToScreenRect(const RECT& r) {
  return {r.left, r.top, r.right, r.bottom};
}

void ShowWaitCursor() {
  HCURSOR wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
  if (capture.overlayWindow) {
    SetClassLongPtrA(capture.overlayWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(wait));
  }
  SetCursor(wait);
  if (capture.overlayWindow) {
    SetClassLongPtrA(
        capture.overlayWindow, GCLP_HCURSOR,
        reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS))));
  }
}

// Copies `r` of the frozen screen into the raw capture's pixels: both are 32-bit and
// bottom-up, so each row is one copy.
void CopyArea(const ScreenRect& r, int32_t width, int32_t height) {
  GdiFlush();  // the cursor and anything else drawn into the copy must be there
  const size_t stride = static_cast<size_t>(capture.screenWidth) * 4;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int32_t row = 0; row < height; ++row) {
    const int32_t frozenRow = r.top - capture.screenTop + (height - 1 - row);
    const uint8_t* from = capture.frozenBits +
                          static_cast<size_t>(capture.screenHeight - 1 - frozenRow) * stride +
                          static_cast<size_t>(r.left - capture.screenLeft) * 4;
    std::memcpy(capture.raw.pixels + static_cast<size_t>(row) * rowBytes, from, rowBytes);
  }
}

void HandOver(bool grabbed) {
  capture.outcome = {grabbed, grabbed ? capture.actionLetter : '\0', capture.options.mode};
  capture.phase = CapturePhase::kHandedOver;
  PostMessageA(capture.options.notify, WM_CAPTUREDONE, 0, 0);
}

// True once every action key from the one waited for on has been released, in their order.
bool ActionKeysReleased() {
  while (capture.keyWaited < std::size(kActionKeys)) {
    if (GetAsyncKeyState(kActionKeys[capture.keyWaited]) & 0x8000) return false;
    ++capture.keyWaited;
  }
  return true;
}

void EndFinishing() {
  if (capture.keyTimer) KillTimer(nullptr, capture.keyTimer);
  capture.keyTimer = 0;
  if (capture.overlayWindow) {
    DestroyWindow(capture.overlayWindow);  // releases the frozen copy too
  } else {
    ReleaseFrozenScreen();
  }
  HandOver(true);
}

void CALLBACK PollActionKeys(HWND, UINT, UINT_PTR, DWORD) {
  if (capture.phase == CapturePhase::kFinishing && ActionKeysReleased()) EndFinishing();
}

}  // namespace

void ReleaseFrozenScreen() {
  if (capture.frozenDC && capture.frozenOld) SelectObject(capture.frozenDC, capture.frozenOld);
  if (capture.frozenBitmap) DeleteObject(capture.frozenBitmap);
  if (capture.frozenDC) DeleteDC(capture.frozenDC);
  capture.frozenDC = nullptr;
  capture.frozenBitmap = nullptr;
  capture.frozenOld = nullptr;
  capture.frozenBits = nullptr;
}

ScreenRect VirtualScreenRect() {
  return {capture.screenLeft, capture.screenTop, capture.screenLeft + capture.screenWidth,
          capture.screenTop + capture.screenHeight};
}

void StartCapture(const CaptureOptions& options) {
  if (capture.phase == CapturePhase::kSelecting) {
    CloseOverlay();
    return;
  }
  if (capture.phase != CapturePhase::kIdle) return;
  capture.options = options;
  if (!FreezeScreen()) return;
  if (capture.options.mouseCursor && WholeScreenOrActiveWindow()) PaintCursor();
  capture.targetWindow = GetForegroundWindow();
  capture.actionLetter = 0;
  capture.phase = CapturePhase::kSelecting;
  // Whole-screen and active-window captures need no selection: they grab at once from the
  // frozen copy, without an overlay that would only make the screen flicker.
  if (WholeScreenOrActiveWindow()) {
    ScreenRect r{};
    if (capture.options.mode == kModeScreen) {
      POINT pointer{};
      GetCursorPos(&pointer);
      r = capture.monitors[MonitorUnderPointer(capture.monitors, capture.monitorCount, pointer.x,
                                               pointer.y)];
    } else {
      // Without a foreground window the area is empty and the grab finds nothing.
      RECT window{};
      if (capture.targetWindow) GetWindowRect(capture.targetWindow, &window);
      r = ClampToScreen(ToScreenRect(window), VirtualScreenRect());
    }
    capture.selection = {r.left, r.top, r.right, r.bottom};
    GrabSelection();
    FinishCapture();
    return;
  }
  capture.overlayWindow = CreateOverlay();
  if (!capture.overlayWindow) {
    ReleaseFrozenScreen();
    capture.phase = CapturePhase::kIdle;
    return;
  }
  ShowWindow(capture.overlayWindow, SW_SHOWNA);
  SetFocus(capture.overlayWindow);
  SetForegroundWindow(capture.overlayWindow);
}

int32_t GrabSelection() {
  ReleaseImages();
  ShowWaitCursor();
  const ScreenRect r =
      GrabArea(ToScreenRect(capture.selection), capture.options.mode, VirtualScreenRect());
  const int32_t width = GrabWidth(r);
  const int32_t height = GrabHeight(r);
  if (width < 1 || height < 1 || !capture.frozenBits) return -3;
  const ScreenRect& monitor =
      capture.monitors[MonitorOfArea(capture.monitors, capture.monitorCount, r)];
  capture.monitorWidth = monitor.right - monitor.left;
  capture.monitorHeight = monitor.bottom - monitor.top;
  int32_t allocated = AllocRawCapture(&capture.raw, width, height);
  if (allocated != 0) return allocated == -1 ? -1 : -2;
  CopyArea(r, width, height);
  PlayCaptureSound();
  int32_t mode = ResolveColourMode(capture.options.defaultColorMode, capture.displayBits);
  AcceptWholeArea(&capture.raw, static_cast<uint16_t>(mode));
  if (ConvertCapture(&capture.raw, &capture.dib, 0, 0, width, height, mode) == 0) {
    capture.currentX = 0;
    capture.currentY = 0;
    capture.currentWidth = width;
    capture.currentHeight = height;
    capture.currentMode = mode;
  }
  capture.seriesSaved = false;
  return 0;
}

void FinishCapture() {
  capture.phase = CapturePhase::kFinishing;
  capture.keyWaited = 0;
  if (ActionKeysReleased()) {
    EndFinishing();
    return;
  }
  // Polled by a timer, not slept for: the program keeps painting and answering meanwhile.
  capture.keyTimer = SetTimer(nullptr, 0, kKeyPollMs, PollActionKeys);
  if (!capture.keyTimer) EndFinishing();
}

bool TakeCaptureOutcome(CaptureOutcome* outcome) {
  if (capture.phase != CapturePhase::kHandedOver) return false;
  *outcome = capture.outcome;
  capture.phase = CapturePhase::kIdle;
  return true;
}

bool CaptureBusy() {
  return capture.phase != CapturePhase::kIdle;
}

void OverlayClosed() {
  capture.overlayWindow = nullptr;
  ReleaseFrozenScreen();
  // Escape or a second trigger: the selection ends with nothing grabbed.
  if (capture.phase == CapturePhase::kSelecting) HandOver(false);
}

void ReleaseImages() {
  FreeRawCapture(&capture.raw);
  FreeCaptureDib(&capture.dib);
  ++capture.pictureNumber;
}

bool HavePicture() {
  return capture.dib.header != nullptr && capture.dib.pixels != nullptr;
}

void CloseOverlay() {
  if (capture.phase == CapturePhase::kFinishing) {
    EndFinishing();
  } else if (capture.overlayWindow) {
    DestroyWindow(capture.overlayWindow);
  }
}
