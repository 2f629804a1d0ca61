#pragma once
// Which monitor of the virtual screen a capture concerns. Monitors are rectangles in screen
// pixels with exclusive right and bottom edges, the primary first: with a 1024 x 768 primary
// and an 800 x 600 monitor to its left, {0, 0, 1024, 768} and {-800, 100, 0, 700}. The
// monitors need not touch: a point may lie on none of them.
#include <cstdint>

#include "capture/rules/grab_area.h"

// The monitor whose rectangle holds the point; -1 when it lies on none.
int32_t MonitorAt(const ScreenRect* monitors, int32_t count, int32_t x, int32_t y);
// The monitor under the point, or, when it lies on none, the monitor nearest to it (the
// first of equally near ones); -1 only without monitors.
int32_t NearestMonitor(const ScreenRect* monitors, int32_t count, int32_t x, int32_t y);
// The whole-screen mode's monitor: the one under the pointer, the primary (0) when the
// pointer is on none.
int32_t MonitorUnderPointer(const ScreenRect* monitors, int32_t count, int32_t x, int32_t y);
// The monitor a grabbed area (inclusive) lies on: the one under its centre, the nearest when
// the centre falls between monitors. Its size gives the picture's resolution and printed size.
int32_t MonitorOfArea(const ScreenRect* monitors, int32_t count, const ScreenRect& area);
