/*
 * Turns a selection into the inclusive screen area a grab copies, and measures that area with
 * sizes that never go below zero.
 */
#include "capture/rules/grab_area.h"

#include <algorithm>

ScreenRect ClampToScreen(ScreenRect r, const ScreenRect& screen) {
  return {std::clamp(r.left, screen.left, screen.right),
          std::clamp(r.top, screen.top, screen.bottom),
          std::clamp(r.right, screen.left, screen.right),
          std::clamp(r.bottom, screen.top, screen.bottom)};
}

ScreenRect GrabArea(ScreenRect selection, int32_t mode, const ScreenRect& screen) {
  ScreenRect r = selection;
  if (mode != kModeRectangle) {
    // Window rectangles exclude their right and bottom edges; subtracting one makes them inclusive
    // like the rectangle mode's selection.
    r.right -= 1;
    r.bottom -= 1;
  }
  r.left = std::max(r.left, screen.left);
  r.top = std::max(r.top, screen.top);
  r.right = std::min(r.right, screen.right - 1);
  r.bottom = std::min(r.bottom, screen.bottom - 1);
  return r;
}

int32_t GrabWidth(const ScreenRect& area) {
  // Computed in 64 bits so that far-apart edges cannot overflow; an area wholly off the screen,
  // such as left 5 and right 2, gives -2, which becomes 0.
  return static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(area.right) - area.left + 1, 0, INT32_MAX));
}

int32_t GrabHeight(const ScreenRect& area) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(area.bottom) - area.top + 1, 0, INT32_MAX));
}
