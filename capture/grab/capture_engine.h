#pragma once
// The capture engine: from a trigger to a picture. It freezes the screen (with the mouse
// cursor painted in when asked), opens the selection overlay over that frozen copy, grabs
// the selected area into the 32-bit RawCapture, builds the working picture CaptureDib in
// the resolved colour mode and hands over to the action dispatcher.
#include <windows.h>

#include <cstdint>

#include "imaging/capture_dib.h"
#include "imaging/raw_capture.h"

struct CaptureState {
  HWND overlayWindow = nullptr;
  HWND targetWindow = nullptr;
  // Screen pixels; inclusive once the grab starts.
  RECT selection = {-1, -1, -1, -1};
  char actionLetter = 0;
  bool seriesSaved = false;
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
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
};

extern CaptureState capture;

// Registers the overlay's window class "ScrivelProCaptureWnd"; false on failure.
bool RegisterOverlayClass(HINSTANCE instance);
// Starts a capture; while a selection is open it closes it instead, capturing nothing.
void StartCapture();
// Copies the selection into the raw capture and builds the working picture: 0, -1 or -2
// when memory for the raw capture cannot be had, -3 for an empty selection.
int32_t GrabSelection();
// Waits for the action letters to be released, closes the overlay and runs the action.
void FinishCapture();
// Frees both pictures and clears the pending-picture flag.
void ReleaseImages();
bool HavePicture();
bool OverlayVisible();
// Destroys an open overlay without grabbing.
void CloseOverlay();
// Used between the engine and the overlay: the overlay window over the frozen screen, and
// the release of that frozen copy when the overlay goes.
HWND CreateOverlay();
void ReleaseFrozenScreen();
// The colour mode for a new capture: `defaultMode` 1..6, or for 0 the mode of the
// display depth (4 bits: 4, 8 bits: 5, 24 bits: 6, anything else 6).
int32_t ResolveColourMode(int32_t defaultMode, int32_t displayBits);
