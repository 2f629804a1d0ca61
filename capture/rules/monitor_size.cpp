/*
 * Holds the monitor-size rows and turns a monitor's pixel count and visible centimetres into
 * pixels per metre, each axis on its own.
 */
#include "capture/rules/monitor_size.h"

#include <cstdint>

const MonitorSizeRow kMonitorSizes[kMonitorSizeCount] = {
    {0.0f, 0.0f, "忽略"},    {32.0f, 24.0f, "自定义"}, {26.4f, 19.8f, "14 \""},
    {28.2f, 21.2f, "15 \""}, {32.0f, 24.0f, "17 \""},  {35.8f, 26.8f, "19 \""},
    {37.6f, 28.2f, "20 \""}, {39.5f, 29.6f, "21 \""},  {51.7f, 32.3f, "24 \""},
};

MonitorSizeRow MonitorRow(int32_t index, float customWidth, float customHeight) {
  if (index < 0 || index >= kMonitorSizeCount) index = 0;
  MonitorSizeRow row = kMonitorSizes[index];
  // Only the custom row takes its size from the caller; every other row keeps the table's fixed
  // figures.
  if (index == kCustomMonitorRow) {
    row.width = customWidth;
    row.height = customHeight;
  }
  return row;
}

namespace {

int32_t PelsPerMeter(int32_t pixels, float centimetres) {
  // Also false for a NaN: an unknown length.
  if (!(centimetres > 0.0f) || pixels <= 0) return 0;
  // For example, 800 pixels over 24 cm give 80000 / 24 = 3333.3, cut to 3333.
  const double perMetre = static_cast<double>(pixels) * 100.0 / static_cast<double>(centimetres);
  // Capped before the cast, since converting a double beyond int32_t's range is undefined.
  if (perMetre >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(perMetre);
}

}  // namespace

PictureResolution ResolutionFor(int32_t screenWidth, int32_t screenHeight, float widthCm,
                                float heightCm) {
  return {PelsPerMeter(screenWidth, widthCm), PelsPerMeter(screenHeight, heightCm)};
}
