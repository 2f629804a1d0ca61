// The pure rules behind the capture path: INI value parsing, the place of the size
// read-out, and the names of continuous saving.
#include <gtest/gtest.h>

#include <string>

#include "capture/actions/series_name.h"
#include "capture/app/ini_values.h"
#include "capture/grab/readout_box.h"

namespace {

// Each case tells whether ParseIniInteger takes the text. A number followed by a ';' comment, or
// preceded by a space, is taken. Trailing letters, a leading '#', an empty text and a "0x" prefix
// are refused.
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
    // The value is compared only for texts that are taken; after a refusal nothing is expected of
    // it.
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
  // A comma is not read as a decimal separator, so "20,5" is refused as a whole rather than read
  // as 20.
  EXPECT_FALSE(ParseIniDecimal("20,5", &value));
  EXPECT_FALSE(ParseIniDecimal("#1.5", &value));

  // Trailing ';' and spaces are cut from the end only, so "a ; b ;" keeps its inner ';'. "; ;"
  // leaves nothing, which counts as missing, like a text starting with '#'.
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
    // The buffer starts as "unchanged" so that a refused text can be seen to leave it untouched.
    char out[8 + 260] = "unchanged";
    EXPECT_EQ(ParseIniText(c.text, out, 260), c.expected != nullptr) << c.text;
    EXPECT_STREQ(out, c.expected ? c.expected : "unchanged") << c.text;
  }
  // A text longer than the buffer is still taken, cut to three characters plus the terminating
  // zero.
  char small[4];
  EXPECT_TRUE(ParseIniText("abcdef", small, sizeof small));
  EXPECT_STREQ(small, "abc");
}

// The drag's signs choose the corner tried first. Below right is the corner plus 5: 300+5 and
// 200+5. Above left is 100-5-80 = 15 and 100-5-20 = 75. A box past the right edge is pulled back
// to 1024-80 = 944. The whole screen gives its middle less half the box: 511-40 = 471 and 383-10 =
// 373.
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

// "jpg" and "PNG" are split off in their own case. "screen.jpeg" keeps ".jpeg" in the base, and a
// name without an extension gets "bmp". A bare file name takes the program folder, which comes
// back without its trailing backslash.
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
    // ASSERT stops the test at the first wrong answer; the outputs of a refused path are never
    // checked.
    ASSERT_EQ(SplitSeriesPath(c.savePath, "C:\\Prog\\", &folder, &base, &extension), c.ok)
        << c.savePath;
    if (!c.ok) continue;
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(extension, c.extension);
  }
}

// SeriesNumber matches the base without regard to case. It wants at least four digits right after
// the base, then a '.', and allows any extension after that. Otherwise it returns -1, also for a
// 16-digit number. SeriesFileName pads to four digits and writes wider numbers in full.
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

}  // namespace
