#include "capture/rules/grab_area.h"

#include <algorithm>

ScreenRect ClampToScreen(ScreenRect r, int32_t screenWidth, int32_t screenHeight) {
  return {std::clamp(r.left, 0, screenWidth), std::clamp(r.top, 0, screenHeight),
          std::clamp(r.right, 0, screenWidth), std::clamp(r.bottom, 0, screenHeight)};
}

ScreenRect GrabArea(ScreenRect selection, int32_t mode, int32_t screenWidth, int32_t screenHeight) {
  ScreenRect r = selection;
  if (mode != kModeRectangle) {
    r.right -= 1;
    r.bottom -= 1;
  }
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, screenWidth - 1);
  r.bottom = std::min(r.bottom, screenHeight - 1);
  return r;
}

int32_t GrabWidth(const ScreenRect& area) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(area.right) - area.left + 1, 0, INT32_MAX));
}

int32_t GrabHeight(const ScreenRect& area) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(area.bottom) - area.top + 1, 0, INT32_MAX));
}
