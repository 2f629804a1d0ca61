#pragma once
// The capture engine: from a trigger to a picture. It freezes the screen (with the mouse
// cursor painted in when asked), opens the selection overlay over that frozen copy, grabs
// the selected area into the 32-bit RawCapture and builds the working picture CaptureDib in
// the resolved colour mode. Once the action keys are released it posts WM_CAPTUREDONE to
// the window that asked; that window takes the outcome and runs the action.
#include <windows.h>

#include <cstdint>

#include "capture/rules/grab_area.h"
#include "imaging/capture_dib.h"
#include "imaging/raw_capture.h"

// Posted to CaptureOptions::notify when a capture that began is over, grabbed or cancelled.
constexpr UINT WM_CAPTUREDONE = WM_APP + 0x20;

// What a capture needs from the program.
struct CaptureOptions {
  HWND notify = nullptr;  // receives WM_CAPTUREDONE
  HINSTANCE instance = nullptr;
  int32_t mode = kModeWindow;  // CaptureMode
  bool mouseCursor = false;    // paint the cursor into whole-screen and active-window captures
  int32_t defaultColorMode = 0;
  int soundResource = 0;          // WAVE resource played after the grab; 0 plays none
  HFONT font = nullptr;           // of the size read-out
  UINT wheelMessage = 0;          // the registered wheel message, a right click on the overlay
  LOGPALETTE* palette = nullptr;  // filled from the system palette before the grab
};

// Handed back once per capture that began, through TakeCaptureOutcome.
struct CaptureOutcome {
  bool grabbed = false;   // false: cancelled (Escape, a second trigger), the pictures unchanged
  char actionLetter = 0;  // 'A', 'C', 'P', 'T', 'S', 'D' typed during the selection, or 0
  int32_t mode = kModeWindow;  // at the end: the right button switches rectangle and window
};

enum class CapturePhase {
  kIdle,
  kSelecting,   // the overlay is open
  kFinishing,   // grabbed; waiting for the action keys to be released
  kHandedOver,  // WM_CAPTUREDONE posted, not yet taken
};

struct CaptureState {
  CaptureOptions options;
  CapturePhase phase = CapturePhase::kIdle;
  CaptureOutcome outcome;
  HWND overlayWindow = nullptr;
  HWND targetWindow = nullptr;
  // Screen pixels; inclusive once the grab starts.
  RECT selection = {-1, -1, -1, -1};
  char actionLetter = 0;
  size_t keyWaited = 0;  // the action key waited for: earlier ones were released
  UINT_PTR keyTimer = 0;
  bool seriesSaved = false;
  // Changes whenever the pictures are freed, so that an action can tell its picture was
  // replaced while it waited for the user.
  uint32_t pictureNumber = 0;
  RawCapture raw = {};
  CaptureDib dib = {};
  // Area and colour mode the working picture was last built from.
  int32_t currentX = 0;
  int32_t currentY = 0;
  int32_t currentWidth = 0;
  int32_t currentHeight = 0;
  int32_t currentMode = 0;
  // The screen as it was when the capture started: what the overlay shows and the grab
  // reads, so that the selection works the same on composited desktops.
  HDC frozenDC = nullptr;
  HBITMAP frozenBitmap = nullptr;
  HGDIOBJ frozenOld = nullptr;
  uint8_t* frozenBits = nullptr;  // 32-bit rows, bottom-up, screenWidth * 4 bytes each
  int32_t displayBits = 0;        // the display's depth when the copy was taken
  // The virtual screen, which holds every monitor and may begin left of or above 0: what the
  // frozen copy and the overlay cover. With one monitor it is that monitor, at (0, 0).
  int32_t screenLeft = 0;
  int32_t screenTop = 0;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  // The monitors when the capture started, the primary first; further ones are left out.
  static constexpr int32_t kMaxMonitors = 16;
  ScreenRect monitors[kMaxMonitors] = {};
  int32_t monitorCount = 0;
  // Size of the monitor the picture's centre lay on: the screen size its resolution and its
  // printed size are reckoned from.
  int32_t monitorWidth = 0;
  int32_t monitorHeight = 0;
};

extern CaptureState capture;

// Registers the overlay's window class "ScrivelProCaptureWnd"; false on failure.
bool RegisterOverlayClass(HINSTANCE instance);
// Starts a capture; while a selection is open it closes it instead, capturing nothing.
// Ignored while an earlier capture has not been handed over and taken.
void StartCapture(const CaptureOptions& options);
// The outcome of the capture that posted WM_CAPTUREDONE; the engine is idle afterwards.
// False when no capture has been handed over.
bool TakeCaptureOutcome(CaptureOutcome* outcome);
// From the start of a capture until its outcome is taken.
bool CaptureBusy();
// Copies the selection into the raw capture and builds the working picture: 0, -1 or -2
// when memory for the raw capture cannot be had, -3 for a selection with nothing on the
// screen.
int32_t GrabSelection();
// Waits, with messages flowing, for the action keys to be released; then closes the overlay
// and hands the capture over.
void FinishCapture();
// Frees both pictures.
void ReleaseImages();
bool HavePicture();
// Ends an open selection without grabbing; it is handed over as cancelled.
void CloseOverlay();
// Used between the engine and the overlay: the overlay window over the frozen screen, what
// its end leaves to the engine, and the release of the frozen copy.
HWND CreateOverlay();
void OverlayClosed();
void ReleaseFrozenScreen();
// The virtual screen as a rectangle with exclusive right and bottom edges.
ScreenRect VirtualScreenRect();
