#pragma once
// Which screen pixels a capture copies. The rectangle mode's selection is inclusive already
// (both corner pixels belong to it); a window's rectangle has exclusive right and bottom
// edges, so the window (10, 20, 110, 70) is the 100 x 50 pixels from (10, 20) to (109, 69).
// Everything is kept on the screen: the virtual screen that holds every monitor, which may
// begin at negative coordinates. A rectangle wholly off it leaves an empty area.
#include <cstdint>

// The CaptureMode setting.
enum : int32_t { kModeRectangle = 0, kModeWindow = 1, kModeScreen = 2, kModeActiveWindow = 3 };

struct ScreenRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Each edge of `r` clamped to the edges of `screen` (right and bottom exclusive, as a window
// rectangle): the active-window mode's rectangle of a window that reaches beyond the screen.
ScreenRect ClampToScreen(ScreenRect r, const ScreenRect& screen);
// The inclusive area the grab copies for the selection of capture mode `mode`. Empty
// (GrabWidth or GrabHeight below 1) when nothing of it is on the screen.
ScreenRect GrabArea(ScreenRect selection, int32_t mode, const ScreenRect& screen);
int32_t GrabWidth(const ScreenRect& area);
int32_t GrabHeight(const ScreenRect& area);
