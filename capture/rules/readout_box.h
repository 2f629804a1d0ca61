#pragma once
// Where the selection overlay puts its size read-out ("640 x 480" in a small raised box):
// beside a corner of the selection, first the corner the drag points to, then round the
// other corners in the direction the drag leans to, and in the middle of the selection when
// no corner has room. Pure arithmetic on screen pixels, so that it can be tested alone.
#include <cstdint>

#include "capture/rules/grab_area.h"

struct ReadoutPlace {
  int32_t x;
  int32_t y;
};

// `left`..`bottom`: the selection (inclusive); `screenWidth`, `screenHeight`: the screen;
// `boxWidth`, `boxHeight`: the box; `dx`, `dy`: the drag from the anchor to the mouse
// (0, 0 when framing a window).
ReadoutPlace PlaceReadout(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t screenWidth, int32_t screenHeight, int32_t boxWidth,
                          int32_t boxHeight, int32_t dx, int32_t dy);
// The same rule on one monitor of several: the corners are judged against `monitor` (right
// and bottom exclusive), the monitor the pointer is on, and the box is kept on it even when
// the selection reaches onto another monitor. With one monitor at (0, 0) it is PlaceReadout.
ReadoutPlace PlaceReadoutOnMonitor(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   const ScreenRect& monitor, int32_t boxWidth, int32_t boxHeight,
                                   int32_t dx, int32_t dy);
