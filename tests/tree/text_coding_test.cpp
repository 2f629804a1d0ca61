/*
 * Tests the text coding helpers used by the tree code: strict UTF-8 validation, code points
 * written to UTF-8 and decoded back, single characters mapped to GBK byte pairs and back, and
 * whole GBK paths rewritten as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "lister/tree/text_coding.h"

namespace {

// Each case pairs a byte string with the verdict IsValidUtf8 must give, so a lenient reader that
// accepts overlong forms, surrogates or truncated sequences fails here.
TEST(TextCoding, Utf8IsReadStrictly) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xE6\x8A\xA5\xE5\x91\x8A", true},  // 报告
      {"\xF0\x9F\x98\x80", true},          // U+1F600
      {"\xC0\xAF", false},                 // overlong "/"
      {"\xE0\x80\xAF", false},             // overlong "/"
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xF4\x90\x80\x80", false},         // above U+10FFFF
      {"\xE6\x8A", false},                 // cut short
      {"\xD6\xD0\xCE\xC4", false},         // 中文 in GBK
      {"\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(TextCoding, CodePointsRoundTripThroughUtf8) {
  // The values sit at the edges of the UTF-8 lengths (0x7FF is the last two-byte value, 0x800 the
  // first three-byte value, 0x10000 the first four-byte value), so each length is written and read
  // once.
  for (char32_t codePoint : {0x41u, 0x7FFu, 0x800u, 0x62A5u, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
    std::string text;
    AppendUtf8(codePoint, &text);
    std::size_t at = 0;
    char32_t back = 0;
    ASSERT_TRUE(DecodeUtf8(text, &at, &back)) << static_cast<unsigned>(codePoint);
    EXPECT_EQ(static_cast<unsigned>(back), static_cast<unsigned>(codePoint));
    // DecodeUtf8 must move at past every byte AppendUtf8 wrote, not just return the right code
    // point.
    EXPECT_EQ(at, text.size());
  }
}

TEST(TextCoding, GbkCharactersConvertBothWays) {
  const struct {
    char32_t codePoint;
    const char* gbk;  // null: GBK has no character for it
  } cases[] = {
      {0x62A5, "\xB1\xA8"},  // 报
      {0x4E2D, "\xD6\xD0"},  // 中
      {0x3000, "\xA1\xA1"},  // ideographic space
      {0x1F600, nullptr},    // an emoji
      {0x0E01, nullptr},     // a Thai letter
  };
  for (const auto& c : cases) {
    std::string gbk;
    // For the null cases only the return value is checked; what is left in gbk then is not tested.
    EXPECT_EQ(AppendGbkOfCodePoint(c.codePoint, &gbk), c.gbk != nullptr)
        << static_cast<unsigned>(c.codePoint);
    if (c.gbk == nullptr) continue;
    EXPECT_EQ(gbk, c.gbk);
    char32_t back = 0;
    ASSERT_TRUE(GbkPairToCodePoint(static_cast<unsigned char>(gbk[0]),
                                   static_cast<unsigned char>(gbk[1]), &back));
    EXPECT_EQ(static_cast<unsigned>(back), static_cast<unsigned>(c.codePoint));
  }
}

TEST(TextCoding, AUsersGbkPathBecomesUtf8) {
  // Only the GBK pair becomes UTF-8; the ASCII bytes, including the space, pass through unchanged.
  EXPECT_EQ(GbkToUtf8Text("/pub/\xB1\xA8\xB8\xE6/a b"), "/pub/\xE6\x8A\xA5\xE5\x91\x8A/a b");
  // Bytes that are no GBK character stay as they are.
  EXPECT_EQ(GbkToUtf8Text("x\xFF\xB1"), "x\xFF\xB1");
}

}  // namespace
