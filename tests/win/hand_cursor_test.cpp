// The hand cursor both programs show over links: its hot spot at the fingertip and its
// pixels (black outline, white fill, transparent elsewhere) where the left edge puts them;
// at a larger scale the same hand with every pixel a square.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/win/hand_cursor.h"

namespace {

// The monochrome cursor's two planes stacked (AND above XOR), one bit per pixel.
struct Planes {
  std::vector<uint8_t> bits;
  int width = 0;
  int height = 0;
  bool Bit(int x, int y) const {
    int stride = ((width + 15) / 16) * 2;
    return (bits[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
  }
};

Planes ReadMask(HBITMAP mask) {
  BITMAP info{};
  GetObjectA(mask, sizeof info, &info);
  Planes planes;
  planes.width = info.bmWidth;
  planes.height = info.bmHeight;
  planes.bits.resize(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight);
  GetBitmapBits(mask, static_cast<LONG>(planes.bits.size()), planes.bits.data());
  return planes;
}

TEST(HandCursor, HotSpotAndPixels) {
  enum Pixel { kClear, kBlack, kWhite };
  struct {
    int left;
    DWORD hotX, hotY;
    struct {
      int x, y;
      Pixel pixel;
    } samples[4];
  } const cases[] = {
      // The fingertip's outline on row 1, its white inside below it, the palm's edge.
      {0, 5, 1, {{5, 1, kBlack}, {5, 2, kWhite}, {0, 1, kClear}, {0, 8, kBlack}}},
      {6, 11, 1, {{11, 1, kBlack}, {11, 3, kWhite}, {5, 1, kClear}, {6, 9, kBlack}}},
  };
  for (const auto& c : cases) {
    HCURSOR cursor = CreateHandCursor(GetModuleHandleA(nullptr), c.left, 1);
    ASSERT_NE(cursor, nullptr) << c.left;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, c.hotX) << c.left;
    EXPECT_EQ(info.yHotspot, c.hotY) << c.left;
    ASSERT_EQ(info.hbmColor, nullptr) << "a monochrome cursor";
    Planes planes = ReadMask(info.hbmMask);
    ASSERT_EQ(planes.width, 32);
    ASSERT_EQ(planes.height, 64);
    for (const auto& s : c.samples) {
      bool andBit = planes.Bit(s.x, s.y);
      bool xorBit = planes.Bit(s.x, s.y + 32);
      Pixel seen = andBit ? kClear : xorBit ? kWhite : kBlack;
      EXPECT_EQ(seen, s.pixel) << "left " << c.left << " at " << s.x << "," << s.y;
    }
    DeleteObject(info.hbmMask);
    DestroyCursor(cursor);
  }
  EXPECT_EQ(CreateHandCursor(GetModuleHandleA(nullptr), -1, 1), nullptr);
  EXPECT_EQ(CreateHandCursor(GetModuleHandleA(nullptr), 17, 1), nullptr);
}

TEST(HandCursor, ScaledPixelsAreSquares) {
  HCURSOR base = CreateHandCursor(GetModuleHandleA(nullptr), 6, 1);
  HCURSOR doubled = CreateHandCursor(GetModuleHandleA(nullptr), 6, 2);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(doubled, nullptr);
  ICONINFO baseInfo{};
  ICONINFO doubledInfo{};
  ASSERT_TRUE(GetIconInfo(base, &baseInfo));
  ASSERT_TRUE(GetIconInfo(doubled, &doubledInfo));
  EXPECT_EQ(doubledInfo.xHotspot, 22u);
  EXPECT_EQ(doubledInfo.yHotspot, 2u);
  Planes one = ReadMask(baseInfo.hbmMask);
  Planes two = ReadMask(doubledInfo.hbmMask);
  ASSERT_EQ(two.width, 64);
  ASSERT_EQ(two.height, 128);
  int differing = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      for (int plane = 0; plane < 2; ++plane) {
        bool bit = one.Bit(x, y + 32 * plane);
        for (int d = 0; d < 4; ++d) {
          if (two.Bit(2 * x + d % 2, 2 * y + d / 2 + 64 * plane) != bit) ++differing;
        }
      }
    }
  }
  EXPECT_EQ(differing, 0);
  DeleteObject(baseInfo.hbmMask);
  DeleteObject(doubledInfo.hbmMask);
  DestroyCursor(base);
  DestroyCursor(doubled);
  EXPECT_EQ(CreateHandCursor(GetModuleHandleA(nullptr), 6, 0), nullptr);
  EXPECT_EQ(CreateHandCursor(GetModuleHandleA(nullptr), 6, 5), nullptr);
}

}  // namespace
