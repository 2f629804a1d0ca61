#pragma once
// The monitor-size table of the Options tab and the resolution saved pictures carry, derived
// from the visible size of the monitor: with a 1024-pixel-wide screen on a 32 cm wide
// monitor, 1024 * 100 / 32 = 3200 pixels per metre. A length of 0 means "unknown" and
// gives 0 for its own axis only.
#include <cstdint>

// One row of the table: visible picture size in centimetres (0: unknown) and the GBK name.
// Row 1 is the custom size, taken from the MonitorWidth and MonitorHeight settings.
struct MonitorSizeRow {
  float width;
  float height;
  char name[16];
};
constexpr int32_t kMonitorSizeCount = 9;
constexpr int32_t kCustomMonitorRow = 1;
extern const MonitorSizeRow kMonitorSizes[kMonitorSizeCount];

// Row `index` with the custom size filled in; an index outside the table gives row 0
// ("忽略").
MonitorSizeRow MonitorRow(int32_t index, float customWidth, float customHeight);

struct PictureResolution {
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
};

// Pixels per metre of each axis: screen pixels * 100 / centimetres, cut toward zero. An axis
// whose length is 0 (or not a positive number) gets 0; a length so small that the result
// would not fit the header's 32-bit field gets the largest value it holds.
PictureResolution ResolutionFor(int32_t screenWidth, int32_t screenHeight, float widthCm,
                                float heightCm);
