// The pure rules behind the capture path: INI value parsing, the place of the size
// read-out, the names of continuous saving, picture resolutions from the monitor size, the
// colour mode of a new capture, the area a grab copies and the monitor a capture concerns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "capture/rules/display_mode.h"
#include "capture/rules/grab_area.h"
#include "capture/rules/ini_values.h"
#include "capture/rules/monitor_size.h"
#include "capture/rules/monitors.h"
#include "capture/rules/readout_box.h"
#include "capture/rules/series_name.h"

namespace {

constexpr ScreenRect kScreen = {0, 0, 1024, 768};
// Two layouts of two monitors: an 800 x 600 one right of the 1024 x 768 primary, top edges
// level; and one left of it, 100 pixels lower, so that the virtual screen begins at -800.
constexpr ScreenRect kRightOfPrimary[] = {{0, 0, 1024, 768}, {1024, 0, 1824, 600}};
constexpr ScreenRect kLeftOfPrimary[] = {{0, 0, 1024, 768}, {-800, 100, 0, 700}};

TEST(IniValues, Integers) {
  struct {
    const char* text;
    bool taken;
    int32_t value;
  } const cases[] = {
      {"80", true, 80},   {"80 ; better", true, 80}, {"80;", true, 80},
      {"-3", true, -3},   {"80x", false, 0},         {"", false, 0},
      {"#", false, 0},    {"#5", false, 0},          {"x80", false, 0},
      {"0x10", false, 0}, {" 7", true, 7},
  };
  for (const auto& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(ParseIniInteger(c.text, &value), c.taken) << c.text;
    if (c.taken) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(IniValues, DecimalsAndTexts) {
  float value = 0;
  EXPECT_TRUE(ParseIniDecimal("33.5", &value));
  EXPECT_FLOAT_EQ(value, 33.5f);
  EXPECT_TRUE(ParseIniDecimal("2 ;cm", &value));
  EXPECT_FLOAT_EQ(value, 2.0f);
  EXPECT_FALSE(ParseIniDecimal("20,5", &value));
  EXPECT_FALSE(ParseIniDecimal("#1.5", &value));

  struct {
    const char* text;
    const char* expected;  // null: missing
  } const texts[] = {
      {"C:\\Edit\\paint.exe;;  ", "C:\\Edit\\paint.exe"},
      {"a ; b ;", "a ; b"},
      {"; ;", nullptr},
      {"#x", nullptr},
      {"", nullptr},
  };
  for (const auto& c : texts) {
    char out[8 + 260] = "unchanged";
    EXPECT_EQ(ParseIniText(c.text, out, 260), c.expected != nullptr) << c.text;
    EXPECT_STREQ(out, c.expected ? c.expected : "unchanged") << c.text;
  }
  char small[4];
  EXPECT_TRUE(ParseIniText("abcdef", small, sizeof small));
  EXPECT_STREQ(small, "abc");
}

TEST(ReadoutPlace, CornersAndFallback) {
  // Screen 1024 x 768, box 80 x 20.
  struct {
    int32_t left, top, right, bottom, dx, dy;
    int32_t x, y;
  } const cases[] = {
      {100, 100, 300, 200, 10, 10, 305, 205},   // below right, as dragged
      {100, 100, 300, 200, -10, -10, 15, 75},   // above left
      {100, 10, 300, 200, 5, -10, 305, 0},      // above right, kept on the screen
      {0, 100, 200, 300, -10, 10, 0, 305},      // below left: room below is enough
      {900, 700, 1023, 767, 10, 10, 944, 675},  // no room below right: next is above right
      {0, 700, 200, 767, -10, 10, 205, 748},    // below left fails, forward to below right
      {0, 700, 200, 767, -20, 10, 0, 675},      // ... or backward to above left
      {0, 0, 1023, 767, 10, 10, 471, 373},      // whole screen: centred
      {0, 0, 1023, 767, 0, 0, 471, 373},
  };
  for (const auto& c : cases) {
    ReadoutPlace at = PlaceReadout(c.left, c.top, c.right, c.bottom, 1024, 768, 80, 20, c.dx, c.dy);
    EXPECT_EQ(at.x, c.x) << c.left << "," << c.top << " drag " << c.dx << "," << c.dy;
    EXPECT_EQ(at.y, c.y) << c.left << "," << c.top << " drag " << c.dx << "," << c.dy;
  }
}

TEST(SeriesName, Split) {
  struct {
    const char* savePath;
    bool ok;
    const char* folder;
    const char* base;
    const char* extension;
  } const cases[] = {
      {"C:\\Shots\\screen.jpg", true, "C:\\Shots", "screen", "jpg"},
      {"C:\\Shots\\screen", true, "C:\\Shots", "screen", "bmp"},
      {"C:\\Shots\\screen.jpeg", true, "C:\\Shots", "screen.jpeg", "bmp"},
      {"shot.PNG", true, "C:\\Prog", "shot", "PNG"},
      {"C:\\Shots\\", false, "", "", ""},
      {"", false, "", "", ""},
  };
  for (const auto& c : cases) {
    std::string folder, base, extension;
    ASSERT_EQ(SplitSeriesPath(c.savePath, "C:\\Prog\\", &folder, &base, &extension), c.ok)
        << c.savePath;
    if (!c.ok) continue;
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(extension, c.extension);
  }
}

TEST(SeriesName, NumbersAndNames) {
  struct {
    const char* file;
    int64_t number;
  } const cases[] = {
      {"screen0001.jpg", 1},      {"SCREEN0010.bmp", 10},
      {"screen10000.png", 10000}, {"screen0001.tar.gz", 1},
      {"screenshot.png", -1},     {"screen12.png", -1},
      {"screen0001", -1},         {"scree0001.png", -1},
      {"screen0012a.png", -1},    {"screen1234567890123456.png", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(SeriesNumber(c.file, "screen"), c.number) << c.file;
  EXPECT_EQ(SeriesFileName("C:\\Shots", "screen", 8, "jpg"), "C:\\Shots\\screen0008.jpg");
  EXPECT_EQ(SeriesFileName("C:\\Shots", "screen", 10000, "png"), "C:\\Shots\\screen10000.png");
}

TEST(PictureResolution, EachAxisFromItsOwnLength) {
  struct {
    int32_t screenWidth, screenHeight;
    float width, height;
    int32_t x, y;
  } const cases[] = {
      {1024, 768, 32.0f, 24.0f, 3200, 3200},
      {1024, 768, 26.4f, 19.8f, 3878, 3878},  // cut toward zero from 3878.79
      {1024, 768, 0.0f, 0.0f, 0, 0},          // "忽略": both unknown
      {1024, 768, 32.0f, 0.0f, 3200, 0},      // an unknown height leaves the width's
      {1024, 768, 0.0f, 24.0f, 0, 3200},
      {1024, 768, -5.0f, NAN, 0, 0},  // neither is a length
      {0, 768, 32.0f, 24.0f, 0, 3200},
      // Absurdly small custom sizes: the largest value the header's field holds.
      {1024, 768, 1e-30f, 0.01f, INT32_MAX, 7680000},
      {1024, 768, 1e-45f, 1e-5f, INT32_MAX, INT32_MAX},
      {21474836, 768, 1.0f, 24.0f, 2147483600, 3200},  // still fits; one pixel more does not
      {21474837, 768, 1.0f, 24.0f, INT32_MAX, 3200},
  };
  for (const auto& c : cases) {
    PictureResolution r = ResolutionFor(c.screenWidth, c.screenHeight, c.width, c.height);
    EXPECT_EQ(r.xPelsPerMeter, c.x) << c.screenWidth << " / " << c.width;
    EXPECT_EQ(r.yPelsPerMeter, c.y) << c.screenHeight << " / " << c.height;
  }
}

TEST(PictureResolution, MonitorRows) {
  struct {
    int32_t index;
    float width, height;
  } const cases[] = {
      {0, 0.0f, 0.0f},   {1, 40.0f, 0.0f}, {4, 32.0f, 24.0f},
      {8, 51.7f, 32.3f}, {9, 0.0f, 0.0f},  {-1, 0.0f, 0.0f},  // outside the table: "忽略"
  };
  for (const auto& c : cases) {
    MonitorSizeRow row = MonitorRow(c.index, 40.0f, 0.0f);
    EXPECT_FLOAT_EQ(row.width, c.width) << c.index;
    EXPECT_FLOAT_EQ(row.height, c.height) << c.index;
  }
  EXPECT_STREQ(MonitorRow(12, 1.0f, 1.0f).name, kMonitorSizes[0].name);
}

TEST(ColourMode, OfANewCapture) {
  struct {
    int32_t defaultMode, displayBits, mode;
  } const cases[] = {
      {0, 4, 4}, {0, 8, 5},  {0, 24, 6}, {0, 16, 6}, {0, 32, 6}, {0, 1, 6},
      {3, 8, 3}, {1, 32, 1}, {6, 4, 6},  {7, 8, 5},  {-1, 4, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveColourMode(c.defaultMode, c.displayBits), c.mode)
        << c.defaultMode << " on " << c.displayBits << " bits";
  }
}

TEST(GrabArea, InclusiveAndOnTheScreen) {
  // Screen 1024 x 768.
  struct {
    ScreenRect selection;
    int32_t mode;
    ScreenRect area;
    int32_t width, height;
  } const cases[] = {
      {{100, 120, 300, 250}, kModeRectangle, {100, 120, 300, 250}, 201, 131},
      {{100, 120, 100, 400}, kModeRectangle, {100, 120, 100, 400}, 1, 281},
      {{10, 20, 110, 70}, kModeWindow, {10, 20, 109, 69}, 100, 50},
      {{0, 0, 1024, 768}, kModeScreen, {0, 0, 1023, 767}, 1024, 768},
      {{-8, -8, 1032, 776}, kModeWindow, {0, 0, 1023, 767}, 1024, 768},  // maximised
      {{-1, -1, -1, -1}, kModeRectangle, {0, 0, -1, -1}, 0, 0},          // nothing selected
      // An active-window capture without a foreground window: nothing to grab.
      {{0, 0, 0, 0}, kModeActiveWindow, {0, 0, -1, -1}, 0, 0},
  };
  for (const auto& c : cases) {
    ScreenRect a = GrabArea(c.selection, c.mode, kScreen);
    EXPECT_EQ(a.left, c.area.left) << c.selection.left << "," << c.selection.top;
    EXPECT_EQ(a.top, c.area.top) << c.selection.left << "," << c.selection.top;
    EXPECT_EQ(a.right, c.area.right) << c.selection.left << "," << c.selection.top;
    EXPECT_EQ(a.bottom, c.area.bottom) << c.selection.left << "," << c.selection.top;
    EXPECT_EQ(GrabWidth(a), c.width);
    EXPECT_EQ(GrabHeight(a), c.height);
  }
  EXPECT_EQ(GrabWidth({INT32_MIN, 0, INT32_MAX, 0}), INT32_MAX);
}

TEST(GrabArea, ActiveWindowClampedToTheScreen) {
  struct {
    ScreenRect window, clamped;
    int32_t width;
  } const cases[] = {
      {{-8, -8, 1032, 776}, {0, 0, 1024, 768}, 1024},
      {{100, 50, 400, 300}, {100, 50, 400, 300}, 300},
      {{2000, 100, 2300, 300}, {1024, 100, 1024, 300}, 0},  // wholly off the screen
  };
  for (const auto& c : cases) {
    ScreenRect r = ClampToScreen(c.window, kScreen);
    EXPECT_EQ(r.left, c.clamped.left) << c.window.left;
    EXPECT_EQ(r.top, c.clamped.top) << c.window.left;
    EXPECT_EQ(r.right, c.clamped.right) << c.window.left;
    EXPECT_EQ(r.bottom, c.clamped.bottom) << c.window.left;
    EXPECT_EQ(GrabWidth(GrabArea(r, kModeActiveWindow, kScreen)), c.width) << c.window.left;
  }
}

TEST(GrabArea, OnAVirtualScreenLeftOfZero) {
  // kLeftOfPrimary's virtual screen; its corners outside both monitors belong to it too.
  const ScreenRect screen = {-800, 0, 1024, 768};
  struct {
    ScreenRect selection;
    int32_t mode;
    ScreenRect area;
  } const cases[] = {
      {{-700, 200, -500, 300}, kModeRectangle, {-700, 200, -500, 300}},  // on the left monitor
      {{-100, 150, 99, 249}, kModeRectangle, {-100, 150, 99, 249}},      // across both
      {{-900, -20, -600, 120}, kModeWindow, {-800, 0, -601, 119}},       // beyond its edge
      {{-810, -10, 1034, 778}, kModeWindow, {-800, 0, 1023, 767}},       // the whole of it
      {{1024, 0, 1100, 50}, kModeWindow, {1024, 0, 1023, 49}},           // wholly off it
  };
  for (const auto& c : cases) {
    ScreenRect a = GrabArea(c.selection, c.mode, screen);
    EXPECT_EQ(a.left, c.area.left) << c.selection.left << "," << c.selection.top;
    EXPECT_EQ(a.top, c.area.top) << c.selection.left << "," << c.selection.top;
    EXPECT_EQ(a.right, c.area.right) << c.selection.left << "," << c.selection.top;
    EXPECT_EQ(a.bottom, c.area.bottom) << c.selection.left << "," << c.selection.top;
  }
  ScreenRect clamped = ClampToScreen({-1000, -50, -700, 300}, screen);
  EXPECT_EQ(clamped.left, -800);
  EXPECT_EQ(clamped.top, 0);
  EXPECT_EQ(clamped.right, -700);
  EXPECT_EQ(clamped.bottom, 300);
}

TEST(Monitors, UnderAPoint) {
  struct {
    const ScreenRect* monitors;
    int32_t x, y;
    int32_t at, nearest, whole;
  } const cases[] = {
      {kRightOfPrimary, 10, 10, 0, 0, 0},
      {kRightOfPrimary, 1023, 767, 0, 0, 0},  // the primary's last pixel
      {kRightOfPrimary, 1024, 0, 1, 1, 1},    // the first of the second
      {kRightOfPrimary, 1823, 599, 1, 1, 1},
      {kRightOfPrimary, 1500, 700, -1, 1, 0},  // below the second: on none
      {kRightOfPrimary, 1030, 767, -1, 0, 0},  // nearer the primary than the second
      {kRightOfPrimary, 1500, 650, -1, 1, 0},  // nearer the second
      {kLeftOfPrimary, -1, 100, 1, 1, 1},
      {kLeftOfPrimary, -1, 99, -1, 0, 0},  // above the left one, next to the primary
      {kLeftOfPrimary, -400, 50, -1, 1, 0},
      {kLeftOfPrimary, -400, 750, -1, 1, 0},
      {kLeftOfPrimary, 0, 99, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MonitorAt(c.monitors, 2, c.x, c.y), c.at) << c.x << "," << c.y;
    EXPECT_EQ(NearestMonitor(c.monitors, 2, c.x, c.y), c.nearest) << c.x << "," << c.y;
    EXPECT_EQ(MonitorUnderPointer(c.monitors, 2, c.x, c.y), c.whole) << c.x << "," << c.y;
  }
  EXPECT_EQ(MonitorAt(kRightOfPrimary, 0, 10, 10), -1);
  EXPECT_EQ(NearestMonitor(kRightOfPrimary, 0, 10, 10), -1);
  EXPECT_EQ(MonitorUnderPointer(kRightOfPrimary, 0, 10, 10), -1);
}

TEST(Monitors, OfAGrabbedArea) {
  struct {
    const ScreenRect* monitors;
    ScreenRect area;  // inclusive
    int32_t monitor;
  } const cases[] = {
      {kRightOfPrimary, {100, 100, 300, 200}, 0},
      {kRightOfPrimary, {1100, 100, 1300, 200}, 1},
      {kRightOfPrimary, {900, 100, 1200, 200}, 1},   // centre 1050: mostly on the second
      {kRightOfPrimary, {900, 100, 1147, 200}, 0},   // centre 1023.5, rounded down to 1023
      {kRightOfPrimary, {900, 100, 1148, 200}, 1},   // centre 1024
      {kRightOfPrimary, {1100, 500, 1300, 767}, 1},  // centre below the second: nearest
      {kLeftOfPrimary, {-700, 200, -500, 300}, 1},
      {kLeftOfPrimary, {-100, 150, 99, 249}, 1},   // centre -0.5, rounded down to -1
      {kLeftOfPrimary, {-100, 150, 100, 249}, 0},  // centre 0
      {kLeftOfPrimary, {-800, 0, 1023, 767}, 0},   // the whole virtual screen
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MonitorOfArea(c.monitors, 2, c.area), c.monitor) << c.area.left << "," << c.area.top;
  }
  // One monitor: every area is on it, whatever part of it is on the screen.
  EXPECT_EQ(MonitorOfArea(&kScreen, 1, {2000, 2000, 2100, 2100}), 0);
}

TEST(Monitors, ResolutionOfEachMonitor) {
  // Monitor row 4 (32 x 24 cm) for every monitor alike: each gets its own pixels per metre.
  const MonitorSizeRow row = MonitorRow(4, 0.0f, 0.0f);
  struct {
    ScreenRect area;
    int32_t x, y;
  } const cases[] = {
      {{100, 100, 300, 200}, 3200, 3200},    // 1024 * 100 / 32, 768 * 100 / 24
      {{1100, 100, 1300, 200}, 2500, 2500},  // 800 * 100 / 32, 600 * 100 / 24
  };
  for (const auto& c : cases) {
    const ScreenRect& m = kRightOfPrimary[MonitorOfArea(kRightOfPrimary, 2, c.area)];
    PictureResolution r = ResolutionFor(m.right - m.left, m.bottom - m.top, row.width, row.height);
    EXPECT_EQ(r.xPelsPerMeter, c.x) << c.area.left;
    EXPECT_EQ(r.yPelsPerMeter, c.y) << c.area.left;
  }
}

TEST(ReadoutPlace, KeptOnThePointersMonitor) {
  // Box 80 x 20.
  struct {
    ScreenRect monitor;
    int32_t left, top, right, bottom, dx, dy;
    int32_t x, y;
  } const cases[] = {
      // The primary at (0, 0) places as on one screen.
      {{0, 0, 1024, 768}, 100, 100, 300, 200, 10, 10, 305, 205},
      {{0, 0, 1024, 768}, 0, 0, 1023, 767, 10, 10, 471, 373},
      // On the left monitor of kLeftOfPrimary: the same corners, shifted.
      {{-800, 100, 0, 700}, -700, 200, -500, 300, 10, 10, -495, 305},
      {{-800, 100, 0, 700}, -700, 200, -500, 300, -10, -10, -785, 175},
      // Dragged from the primary onto the left monitor, pointer there: above left of the
      // selection's corner on that monitor, not on the primary.
      {{-800, 100, 0, 700}, -300, 150, 200, 600, -10, -10, -385, 125},
      // A selection over both monitors, pointer on the right one (800 x 600 at 1024): no
      // corner has room, the middle of the selection lies on the primary; kept on the
      // pointer's monitor.
      {{1024, 0, 1824, 600}, 0, 0, 1823, 767, 10, 10, 1024, 373},
      // Reaching below the right monitor: no room below it, so above right, on it.
      {{1024, 0, 1824, 600}, 1500, 500, 1823, 767, 10, 10, 1744, 475},
  };
  for (const auto& c : cases) {
    ReadoutPlace at =
        PlaceReadoutOnMonitor(c.left, c.top, c.right, c.bottom, c.monitor, 80, 20, c.dx, c.dy);
    EXPECT_EQ(at.x, c.x) << c.left << "," << c.top << " drag " << c.dx << "," << c.dy;
    EXPECT_EQ(at.y, c.y) << c.left << "," << c.top << " drag " << c.dx << "," << c.dy;
  }
}

}  // namespace
