#include "capture/grab/capture_engine.h"

#include <mmsystem.h>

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

// Takes a copy of the whole screen: what the overlay shows and the grab reads.
bool FreezeScreen() {
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  capture.screenWidth = desktop.right;
  capture.screenHeight = desktop.bottom;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HPALETTE palette = SelectSystemPalette(screen);
  capture.frozenDC = CreateCompatibleDC(screen);
  capture.frozenBitmap = CreateCompatibleBitmap(screen, capture.screenWidth, capture.screenHeight);
  bool ok = capture.frozenDC && capture.frozenBitmap;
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

// Copies `r` of the frozen screen into the raw capture's 32-bit pixels; returns the
// display depth, or 0 when the copy failed.
int32_t CopyArea(const RECT& r, int32_t width, int32_t height) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  int32_t depth = 0;
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, capture.frozenDC, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAP info{};
    if (GetObjectA(bitmap, sizeof info, &info)) depth = info.bmBitsPixel;
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = width;
    request.bmiHeader.biHeight = height;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    if (GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), capture.raw.pixels, &request,
                  DIB_RGB_COLORS) != height) {
      depth = 0;
    }
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return depth;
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
  capture.overlayWindow = CreateOverlay();
  if (!capture.overlayWindow) {
    ReleaseFrozenScreen();
    return;
  }
  // Whole-screen and active-window captures grab at once from the frozen copy: showing the
  // overlay for them would only make the screen flicker.
  if (app.settings.CaptureMode == kModeScreen || app.settings.CaptureMode == kModeActiveWindow)
    return;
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
  if (width < 1 || height < 1 || !capture.frozenDC) return -3;
  int32_t allocated = AllocRawCapture(&capture.raw, width, height);
  if (allocated != 0) return allocated == -1 ? -1 : -2;
  int32_t depth = CopyArea(r, width, height);
  if (depth == 0) {
    FreeRawCapture(&capture.raw);
    return -2;
  }
  PlayCaptureSound();
  int32_t mode = ResolveColourMode(app.settings.DefaultColorMode, depth);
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
  if (capture.overlayWindow) DestroyWindow(capture.overlayWindow);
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
