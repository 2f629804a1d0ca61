#include "common/win/hand_cursor.h"

#include <cstdint>

namespace {

constexpr int kSize = 32;
constexpr int kRowBytes = kSize / 8;  // monochrome rows are whole words: 32 pixels, 4 bytes
constexpr int kTop = 1;
constexpr int kFingertip = 5;  // column of the fingertip within the pattern

// 'X' outline (black), '.' fill (white), blank transparent.
constexpr const char* kHand[] = {
    "     XX          ", "    X..X         ", "    X..X         ", "    X..X         ",
    "    X..XXX       ", "    X..X..XXX    ", "    X..X..X..XX  ", "XXX X..X..X..X.X ",
    "X..XX........X..X", "X...X...........X", " X..............X", "  X.............X",
    "  X............X ", "   X...........X ", "   X..........X  ", "    X.........X  ",
    "    X.........X  ", "    XXXXXXXXXXX  ",
};

}  // namespace

HCURSOR CreateHandCursor(HINSTANCE instance, int left) {
  if (left < 0 || left > kSize / 2) return nullptr;
  // AND plane 1 and XOR plane 0 leave the screen; AND 0 draws the XOR bit: 0 black, 1 white.
  uint8_t andPlane[kSize * kRowBytes];
  uint8_t xorPlane[kSize * kRowBytes] = {};
  for (uint8_t& bits : andPlane) bits = 0xFF;
  int row = kTop;
  for (const char* line : kHand) {
    for (int column = 0; line[column] != '\0'; ++column) {
      if (line[column] == ' ') continue;
      int x = left + column;
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      andPlane[row * kRowBytes + x / 8] &= static_cast<uint8_t>(~bit);
      if (line[column] == '.') xorPlane[row * kRowBytes + x / 8] |= bit;
    }
    ++row;
  }
  return CreateCursor(instance, left + kFingertip, kTop, kSize, kSize, andPlane, xorPlane);
}
