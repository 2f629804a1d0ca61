#pragma once
// Where a picture lands on a printed page, in device pixels. The device gives its resolution,
// the unprintable offsets and the physical page; the margins (centimetres) are raised to the
// offsets, the picture takes its size from the monitor it was shown on (screen size), the page
// (fit page) or a zoom of the screen size, may be shrunk into the area inside the margins and
// sits at one of nine places in it. Coordinates are relative to the printable origin, as a
// printer's device context has them.
//
// Worked example: an 800 x 600 picture from a 1024 x 768 screen on a 32 x 24 cm monitor,
// printed at screen size on a 600 dpi printer, is 800 / 1024 * 32 * 600 / 2.54 = 5905.5 by
// 600 / 768 * 24 * 600 / 2.54 = 4429.1 device pixels.
#include <cstdint>

// The PrintSize setting.
enum : int32_t { kPrintScreenSize = 0, kPrintFitPage = 1, kPrintZoom = 2 };
constexpr int32_t kPrintZoomMin = 1;
constexpr int32_t kPrintZoomMax = 1000;
// PrintPosition is row * 3 + column, rows top to bottom, columns left to right.
constexpr int32_t kPrintPositionCount = 9;
// A monitor length that is unknown (0) in the custom row too is taken as the custom row's
// default size, so that screen size always gives the picture a size.
constexpr double kDefaultMonitorWidthCm = 32.0;
constexpr double kDefaultMonitorHeightCm = 24.0;

struct PrintDevice {
  double dpiX, dpiY;             // LOGPIXELSX, LOGPIXELSY
  double offsetX, offsetY;       // PHYSICALOFFSETX, PHYSICALOFFSETY
  double pageWidth, pageHeight;  // PHYSICALWIDTH, PHYSICALHEIGHT
};

// Margins in centimetres, as the settings keep them.
struct PrintMargins {
  double top, left, bottom, right;
};

struct PrintRequest {
  int32_t pictureWidth, pictureHeight;
  // The monitor the picture was taken on: its pixels and its visible size in centimetres.
  int32_t screenWidth, screenHeight;
  double monitorWidthCm, monitorHeightCm;
  int32_t size;  // kPrintScreenSize, kPrintFitPage or kPrintZoom
  int32_t zoom;  // per cent, for kPrintZoom
  bool noClip;   // shrink into the area inside the margins
  int32_t position;
};

struct PrintLayout {
  // The picture's rectangle as it is drawn: cut toward zero, x and y may lie outside the clip.
  int32_t x, y, width, height;
  // The area inside the margins, as the clipping region (right and bottom exclusive).
  int32_t clipLeft, clipTop, clipRight, clipBottom;
  // The same before cutting, for checks against the figures in double precision.
  double exactX, exactY, exactWidth, exactHeight;
};

// The monitor length screen size reckons with: `length` when known (positive), else the custom
// row's `customLength` when known, else `fallback`.
double ScreenSizeLength(double length, double customLength, double fallback);

// Computes the layout; margins below the device's offsets are raised to them in *margins, which
// the caller keeps. Values out of range are brought into it (zoom 1..1000, position 0..8, an
// unknown size mode as screen size); a page whose margins leave no room gives an empty area and
// an empty picture.
PrintLayout ComputePrintLayout(const PrintDevice& device, const PrintRequest& request,
                               PrintMargins* margins);
