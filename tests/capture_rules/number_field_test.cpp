// The two readers of the tab pages' number fields and the JPEG field's fall-back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "capture/rules/number_field.h"

namespace {

// An invalid field still reports what was read: an out-of-range number keeps its value ("101"
// gives 101), trailing text keeps the leading digits ("12abc" gives 12), and an overflowing number
// is held at INT32_MAX or INT32_MIN.
TEST(NumberField, Integers) {
  struct {
    const char* text;
    int32_t min, max;
    bool valid;
    int32_t value;
  } const cases[] = {
      {"60", 1, 100000, true, 60},
      {"1", 1, 100000, true, 1},
      {"100000", 1, 100000, true, 100000},
      {"0", 1, 100000, false, 0},
      {"100001", 1, 100000, false, 100001},
      {"-5", 1, 100000, false, -5},
      {"abc", 1, 100000, false, 0},
      {"", 1, 100000, false, 0},
      {"12abc", 1, 100000, false, 12},
      {"4 2", 1, 100000, false, 4},
      {" 42", 1, 100000, true, 42},
      {"+7", 1, 100, true, 7},
      {"0x10", 1, 100, false, 0},
      {"99999999999", 1, 100000, false, INT32_MAX},
      {"-99999999999", INT32_MIN, 0, false, INT32_MIN},
      {"75", 1, 100, true, 75},
      {"101", 1, 100, false, 101},
  };
  for (const auto& c : cases) {
    IntegerField field = ReadIntegerField(c.text, c.min, c.max);
    EXPECT_EQ(field.valid, c.valid) << c.text;
    EXPECT_EQ(field.value, c.value) << c.text;
  }
}

// Only the first 31 characters count: a valid number followed by anything beyond them is
// still that number, and a number whose digits run past them is cut there.
TEST(NumberField, IntegerTakesThirtyOneCharacters) {
  // Leading spaces plus two digits end the number exactly at the limit, so the appended junk lies
  // beyond what is read and the field stays valid.
  std::string padded = std::string(kIntegerFieldChars - 2, ' ') + "42";
  EXPECT_TRUE(ReadIntegerField((padded + "junk").c_str(), 1, 100).valid);
  EXPECT_EQ(ReadIntegerField((padded + "junk").c_str(), 1, 100).value, 42);
  // One more space pushes the final 2 past the limit, so only the 4 is read, still within 1 to
  // 100.
  std::string longer = std::string(kIntegerFieldChars - 1, ' ') + "42";
  IntegerField cut = ReadIntegerField(longer.c_str(), 1, 100);
  EXPECT_TRUE(cut.valid);
  EXPECT_EQ(cut.value, 4);
  // A null text reads as an invalid field.
  EXPECT_FALSE(ReadIntegerField(nullptr, 1, 100).valid);
}

// Leading spaces are accepted but trailing ones are not ("3.5 " fails); commas, inf, nan, hex and
// overflowing exponents are all rejected.
TEST(NumberField, Decimals) {
  struct {
    const char* text;
    bool valid;
    double value;
  } const cases[] = {
      {"32.00", true, 32.0}, {"12.6", true, 12.6}, {"-1", true, -1.0},  {".5", true, 0.5},
      {"5.", true, 5.0},     {"1e2", true, 100.0}, {" 3.5", true, 3.5}, {"abc", false, 0},
      {"", false, 0},        {".", false, 0},      {"1,5", false, 0},   {"3.5 ", false, 0},
      {"inf", false, 0},     {"nan", false, 0},    {"0x1p3", false, 0}, {"1e", false, 0},
      {"1e999", false, 0},
  };
  for (const auto& c : cases) {
    double value = 0;
    EXPECT_EQ(ReadDecimalField(c.text, &value), c.valid) << c.text;
    // A rejected field writes kInvalidDecimal into the output rather than leaving the caller's 0.
    EXPECT_DOUBLE_EQ(value, c.valid ? c.value : kInvalidDecimal) << c.text;
  }
}

// Any text that is not a whole number from 1 to 100 falls back to 75.
TEST(NumberField, QualityWhileTyping) {
  struct {
    const char* text;
    int32_t quality;
  } const cases[] = {
      {"90", 90}, {"1", 1}, {"100", 100}, {"abc", 75}, {"", 75}, {"0", 75}, {"101", 75}, {"9x", 75},
  };
  for (const auto& c : cases) EXPECT_EQ(QualityWhileTyping(c.text), c.quality) << c.text;
}

}  // namespace
