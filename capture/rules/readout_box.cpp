#include "capture/rules/readout_box.h"

#include <algorithm>

namespace {

// Distance between the selection and the box.
constexpr int32_t kGap = 5;

}  // namespace

ReadoutPlace PlaceReadout(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t screenWidth, int32_t screenHeight, int32_t boxWidth,
                          int32_t boxHeight, int32_t dx, int32_t dy) {
  const int32_t w = boxWidth;
  const int32_t h = boxHeight;
  // The two x and two y positions beside the selection, kept on the screen.
  const int32_t rightX = right + w + kGap > screenWidth ? screenWidth - w : right + kGap;
  const int32_t leftX = left - w - kGap < 0 ? 0 : left - w - kGap;
  const int32_t belowY = bottom + kGap + h > screenHeight ? screenHeight - h : bottom + kGap;
  const int32_t aboveY = top - h - kGap < 0 ? 0 : top - h - kGap;
  const bool roomRight = screenWidth - right >= w + kGap;
  const bool roomLeft = left >= w + kGap;
  const bool roomBelow = screenHeight - bottom >= h + kGap;
  const bool roomAbove = top >= h + kGap;
  // Corners 0 below right, 1 above right, 2 above left, 3 below left; a corner fails only
  // when neither of its two sides has room.
  const bool fits[4] = {roomRight || roomBelow, roomRight || roomAbove, roomLeft || roomAbove,
                        roomLeft || roomBelow};
  const ReadoutPlace places[4] = {
      {rightX, belowY}, {rightX, aboveY}, {leftX, aboveY}, {leftX, belowY}};

  int corner = dx >= 0 ? (dy >= 0 ? 0 : 1) : (dy < 0 ? 2 : 3);
  bool forward = false;
  switch (corner) {
    case 0:
      forward = dx >= dy;
      break;
    case 1:
      forward = -dy >= dx;
      break;
    case 2:
      forward = -dx >= -dy;
      break;
    default:
      forward = -dy <= dx;
      break;
  }
  for (int tried = 0; tried < 4; ++tried) {
    if (fits[corner]) return places[corner];
    corner = (corner + (forward ? 1 : 3)) % 4;
  }
  return {left + (right - w - left) / 2, top + (bottom - h - top) / 2};
}

ReadoutPlace PlaceReadoutOnMonitor(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   const ScreenRect& monitor, int32_t boxWidth, int32_t boxHeight,
                                   int32_t dx, int32_t dy) {
  const int32_t width = monitor.right - monitor.left;
  const int32_t height = monitor.bottom - monitor.top;
  ReadoutPlace at = PlaceReadout(left - monitor.left, top - monitor.top, right - monitor.left,
                                 bottom - monitor.top, width, height, boxWidth, boxHeight, dx, dy);
  // The middle of a selection that spans monitors may lie on another one.
  at.x = std::max(0, std::min(at.x, width - boxWidth));
  at.y = std::max(0, std::min(at.y, height - boxHeight));
  return {at.x + monitor.left, at.y + monitor.top};
}
