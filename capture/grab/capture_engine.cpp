#include "capture/grab/capture_engine.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>

#include "capture/actions/run_action.h"
#include "capture/app/app_state.h"
#include "capture/app/pages.h"
#include "capture/app/resource.h"
#include "capture/cursorlib/get_current_cursor.h"
#include "imaging/convert_capture.h"

CaptureState capture;

namespace {

// Keys of the action letters, waited for in this order before the action runs, so that
// a held letter does not reach the window the action opens.
constexpr int kLetterKeys[] = {'P', 'C', 'T', 'S', 'A', 'D'};
constexpr DWORD kKeyPollMs = 100;

HPALETTE SelectSystemPalette(HDC screen) {
  GetSystemPaletteEntries(screen, 0, app.sharedPalette->palNumEntries,
                          app.sharedPalette->palPalEntry);
  HPALETTE palette = CreatePalette(app.sharedPalette);
  if (palette) {
    SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
  }
  return palette;
}

// Takes a copy of the whole screen into a 32-bit bottom-up DIB section: what the overlay
// shows and what the grab reads, row by row, without another trip through the display.
bool FreezeScreen() {
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  capture.screenWidth = desktop.right;
  capture.screenHeight = desktop.bottom;
  if (capture.screenWidth < 1 || capture.screenHeight < 1) return false;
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
    ok = BitBlt(capture.frozenDC, 0, 0, capture.screenWidth, capture.screenHeight, screen, 0, 0,
                SRCCOPY | CAPTUREBLT) != 0;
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
    DrawIconEx(capture.frozenDC, x - static_cast<int>(info.xHotspot),
               y - static_cast<int>(info.yHotspot), cursor, 0, 0, 0, nullptr, DI_NORMAL);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  DestroyCursor(cursor);
}

void PlayCaptureSound() {
  if (app.settings.captureSound != 1) return;
  // Without an output device the sound system would only fail, slowly, at every capture.
  static const bool haveOutput = waveOutGetNumDevs() > 0;
  if (!haveOutput) return;
  PlaySoundA(MAKEINTRESOURCEA(IDW_CAPTURE_SOUND), app.instance,
             SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);
}

// The selection made inclusive and kept on the screen.
RECT InclusiveSelection() {
  RECT r = capture.selection;
  if (app.settings.CaptureMode != kModeRectangle) {
    r.right -= 1;
    r.bottom -= 1;
  }
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > capture.screenWidth - 1) r.right = capture.screenWidth - 1;
  if (r.bottom > capture.screenHeight - 1) r.bottom = capture.screenHeight - 1;
  return r;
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
void CopyArea(const RECT& r, int32_t width, int32_t height) {
  GdiFlush();  // the cursor and anything else drawn into the copy must be there
  const size_t stride = static_cast<size_t>(capture.screenWidth) * 4;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int32_t row = 0; row < height; ++row) {
    const int32_t screenRow = r.top + (height - 1 - row);
    const uint8_t* from = capture.frozenBits +
                          static_cast<size_t>(capture.screenHeight - 1 - screenRow) * stride +
                          static_cast<size_t>(r.left) * 4;
    std::memcpy(capture.raw.pixels + static_cast<size_t>(row) * rowBytes, from, rowBytes);
  }
}

}  // namespace

int32_t ResolveColourMode(int32_t defaultMode, int32_t displayBits) {
  if (defaultMode >= kColorBlackWhite && defaultMode <= kColorTrue) return defaultMode;
  for (int32_t row = kColor16; row <= kColorTrue; ++row) {
    if (kColourModeTable[row].bitsPerPixel == displayBits) return row;
  }
  return kColorTrue;
}

void ReleaseFrozenScreen() {
  if (capture.frozenDC && capture.frozenOld) SelectObject(capture.frozenDC, capture.frozenOld);
  if (capture.frozenBitmap) DeleteObject(capture.frozenBitmap);
  if (capture.frozenDC) DeleteDC(capture.frozenDC);
  capture.frozenDC = nullptr;
  capture.frozenBitmap = nullptr;
  capture.frozenOld = nullptr;
  capture.frozenBits = nullptr;
}

void StartCapture() {
  if (capture.overlayWindow) {
    CloseOverlay();
    return;
  }
  if (!FreezeScreen()) return;
  if (app.settings.MouseCursor == 1 &&
      (app.settings.CaptureMode == kModeScreen || app.settings.CaptureMode == kModeActiveWindow)) {
    PaintCursor();
  }
  capture.targetWindow = GetForegroundWindow();
  capture.actionLetter = 0;
  // Whole-screen and active-window captures need no selection: they grab at once from the
  // frozen copy, without an overlay that would only make the screen flicker.
  if (app.settings.CaptureMode == kModeScreen || app.settings.CaptureMode == kModeActiveWindow) {
    RECT r = {0, 0, capture.screenWidth, capture.screenHeight};
    if (app.settings.CaptureMode == kModeActiveWindow) {
      RECT window{};
      if (capture.targetWindow) GetWindowRect(capture.targetWindow, &window);
      r = {std::clamp<LONG>(window.left, 0, capture.screenWidth),
           std::clamp<LONG>(window.top, 0, capture.screenHeight),
           std::clamp<LONG>(window.right, 0, capture.screenWidth),
           std::clamp<LONG>(window.bottom, 0, capture.screenHeight)};
    }
    capture.selection = r;
    GrabSelection();
    FinishCapture();
    return;
  }
  capture.overlayWindow = CreateOverlay();
  if (!capture.overlayWindow) {
    ReleaseFrozenScreen();
    return;
  }
  ShowWindow(capture.overlayWindow, SW_SHOWNA);
  SetFocus(capture.overlayWindow);
  SetForegroundWindow(capture.overlayWindow);
}

int32_t GrabSelection() {
  ReleaseImages();
  ShowWaitCursor();
  RECT r = InclusiveSelection();
  int32_t width = r.right - r.left + 1;
  int32_t height = r.bottom - r.top + 1;
  if (width < 1 || height < 1 || !capture.frozenBits) return -3;
  int32_t allocated = AllocRawCapture(&capture.raw, width, height);
  if (allocated != 0) return allocated == -1 ? -1 : -2;
  CopyArea(r, width, height);
  PlayCaptureSound();
  int32_t mode = ResolveColourMode(app.settings.DefaultColorMode, capture.displayBits);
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
  for (int key : kLetterKeys) {
    while (GetAsyncKeyState(key) & 0x8000) Sleep(kKeyPollMs);
  }
  if (capture.overlayWindow) {
    DestroyWindow(capture.overlayWindow);  // releases the frozen copy too
  } else {
    ReleaseFrozenScreen();
  }
  capture.overlayWindow = nullptr;
  RefreshActionsPage();
  RunAction(capture.actionLetter);
}

void ReleaseImages() {
  FreeRawCapture(&capture.raw);
  FreeCaptureDib(&capture.dib);
  app.imagePending = false;
}

bool HavePicture() {
  return capture.dib.header != nullptr && capture.dib.pixels != nullptr;
}

bool OverlayVisible() {
  return capture.overlayWindow && IsWindowVisible(capture.overlayWindow);
}

void CloseOverlay() {
  if (capture.overlayWindow) DestroyWindow(capture.overlayWindow);
  capture.overlayWindow = nullptr;
}
