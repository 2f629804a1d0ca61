/*
 * Places a printed picture in device pixels. Margins are converted and raised to the unprintable
 * offsets, the size comes from the screen size, the page or a zoom, and a row and column pick the
 * place inside the margins. The exact double figures are kept beside the integer ones cut toward
 * zero.
 */
#include "capture/rules/print_layout.h"

#include <cmath>

namespace {

constexpr double kCmPerInch = 2.54;

// Toward zero into an int32_t; NaN gives 0 and values beyond the type its limits.
int32_t CutToward0(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A margin in device pixels, raised to the offset; the raised margin goes back into *cm.
double MarginPixels(double* cm, double dpi, double offset) {
  // For example, 1 cm at 600 dpi is 236.2 pixels; with an offset of 300 it becomes 300, and the
  // margin becomes 300 * 2.54 / 600 = 1.27 cm.
  double pixels = *cm * dpi / kCmPerInch;
  if (pixels < offset) {
    pixels = offset;
    *cm = dpi > 0 ? offset * kCmPerInch / dpi : 0.0;
  }
  return pixels;
}

// Shrinks w x h, keeping its proportions, so that it is no wider than maxW and no taller than
// maxH.
void ShrinkInto(double* w, double* h, double maxW, double maxH) {
  if (*w > maxW) {
    *h = *w > 0 ? *h * maxW / *w : 0.0;
    *w = maxW;
  }
  if (*h > maxH) {
    *w = *h > 0 ? *w * maxH / *h : 0.0;
    *h = maxH;
  }
}

}  // namespace

double ScreenSizeLength(double length, double customLength, double fallback) {
  if (length > 0) return length;
  if (customLength > 0) return customLength;
  return fallback;
}

PrintLayout ComputePrintLayout(const PrintDevice& device, const PrintRequest& request,
                               PrintMargins* margins) {
  const double top = MarginPixels(&margins->top, device.dpiY, device.offsetY);
  const double left = MarginPixels(&margins->left, device.dpiX, device.offsetX);
  const double bottom = MarginPixels(&margins->bottom, device.dpiY, device.offsetY);
  const double right = MarginPixels(&margins->right, device.dpiX, device.offsetX);

  // Margins count from the physical page edge; subtracting the offset moves the origin to the
  // printable one.
  const double x0 = left - device.offsetX;
  const double y0 = top - device.offsetY;
  double availW = device.pageWidth - left - right;
  double availH = device.pageHeight - top - bottom;
  // The negated tests also set a NaN size to zero.
  if (!(availW > 0)) availW = 0;
  if (!(availH > 0)) availH = 0;

  // Screen size: the picture's share of the monitor, in device pixels.
  const double screenW = request.screenWidth > 0 ? request.screenWidth : request.pictureWidth;
  const double screenH = request.screenHeight > 0 ? request.screenHeight : request.pictureHeight;
  double w = screenW > 0 ? request.pictureWidth / screenW * request.monitorWidthCm * device.dpiX /
                               kCmPerInch
                         : 0.0;
  double h = screenH > 0 ? request.pictureHeight / screenH * request.monitorHeightCm * device.dpiY /
                               kCmPerInch
                         : 0.0;

  if (request.size == kPrintFitPage) {
    // Fit page scales to the available width, then to the height if the result is too tall: 5905.5
    // x 4429.1 in 4000 x 2000 gives 4000 x 3000, then 2666.7 x 2000.
    h = w > 0 ? h * availW / w : 0.0;
    w = availW;
    if (h > availH) {
      w = h > 0 ? availW * availH / h : 0.0;
      h = availH;
    }
  } else if (request.size == kPrintZoom) {
    int32_t zoom = request.zoom;
    if (zoom < kPrintZoomMin) zoom = kPrintZoomMin;
    if (zoom > kPrintZoomMax) zoom = kPrintZoomMax;
    w = w * zoom * 0.01;
    h = h * zoom * 0.01;
  }
  if (request.noClip) ShrinkInto(&w, &h, availW, availH);

  int32_t position = request.position;
  // For example, position 5 is row 1, column 2: centred vertically and against the right margin.
  if (position < 0 || position >= kPrintPositionCount) position = 0;
  const int32_t row = position / 3;
  const int32_t column = position % 3;
  // A picture wider than the area puts x left of x0 in columns 1 and 2.
  const double x = column == 0 ? x0 : column == 1 ? x0 + (availW - w) * 0.5 : x0 + availW - w;
  const double y = row == 0 ? y0 : row == 1 ? y0 + (availH - h) * 0.5 : y0 + availH - h;

  PrintLayout layout{};
  layout.exactX = x;
  layout.exactY = y;
  layout.exactWidth = w;
  layout.exactHeight = h;
  layout.x = CutToward0(x);
  layout.y = CutToward0(y);
  layout.width = CutToward0(w);
  layout.height = CutToward0(h);
  layout.clipLeft = CutToward0(x0);
  layout.clipTop = CutToward0(y0);
  layout.clipRight = CutToward0(x0 + availW);
  layout.clipBottom = CutToward0(y0 + availH);
  return layout;
}
