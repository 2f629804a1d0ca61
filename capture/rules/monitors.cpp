#include "capture/rules/monitors.h"

#include <cstdint>

namespace {

// Distance along one axis from the coordinate to the span [low, high).
int64_t Outside(int32_t v, int32_t low, int32_t high) {
  if (v < low) return static_cast<int64_t>(low) - v;
  if (v >= high) return static_cast<int64_t>(v) - high + 1;
  return 0;
}

}  // namespace

int32_t MonitorAt(const ScreenRect* monitors, int32_t count, int32_t x, int32_t y) {
  for (int32_t i = 0; i < count; ++i) {
    const ScreenRect& m = monitors[i];
    if (x >= m.left && x < m.right && y >= m.top && y < m.bottom) return i;
  }
  return -1;
}

int32_t NearestMonitor(const ScreenRect* monitors, int32_t count, int32_t x, int32_t y) {
  int32_t nearest = -1;
  int64_t best = INT64_MAX;
  for (int32_t i = 0; i < count; ++i) {
    const ScreenRect& m = monitors[i];
    const int64_t dx = Outside(x, m.left, m.right);
    const int64_t dy = Outside(y, m.top, m.bottom);
    const int64_t distance = dx * dx + dy * dy;
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

int32_t MonitorUnderPointer(const ScreenRect* monitors, int32_t count, int32_t x, int32_t y) {
  const int32_t under = MonitorAt(monitors, count, x, y);
  if (under >= 0) return under;
  return count > 0 ? 0 : -1;
}

int32_t MonitorOfArea(const ScreenRect* monitors, int32_t count, const ScreenRect& area) {
  // Rounded down, also left of 0, so that the centre of an area never jumps by a pixel where
  // the coordinates change sign.
  const int64_t sumX = static_cast<int64_t>(area.left) + area.right;
  const int64_t sumY = static_cast<int64_t>(area.top) + area.bottom;
  const auto half = [](int64_t v) { return static_cast<int32_t>(v >= 0 ? v / 2 : (v - 1) / 2); };
  return NearestMonitor(monitors, count, half(sumX), half(sumY));
}
