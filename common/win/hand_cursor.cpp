#include "common/win/hand_cursor.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kSize = 32;  // a multiple of 16: monochrome rows are whole words
constexpr int kMaxScale = 4;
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

HCURSOR CreateHandCursor(HINSTANCE instance, int left, int scale) {
  if (left < 0 || left > kSize / 2 || scale < 1 || scale > kMaxScale) return nullptr;
  const int size = kSize * scale;
  const int rowBytes = size / 8;
  // AND plane 1 and XOR plane 0 leave the screen; AND 0 draws the XOR bit: 0 black, 1 white.
  std::vector<uint8_t> andPlane(static_cast<size_t>(size * rowBytes), 0xFF);
  std::vector<uint8_t> xorPlane(andPlane.size(), 0);
  int row = kTop;
  for (const char* line : kHand) {
    for (int column = 0; line[column] != '\0'; ++column) {
      if (line[column] == ' ') continue;
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          int x = (left + column) * scale + dx;
          size_t at = static_cast<size_t>((row * scale + dy) * rowBytes + x / 8);
          uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
          andPlane[at] &= static_cast<uint8_t>(~bit);
          if (line[column] == '.') xorPlane[at] |= bit;
        }
      }
    }
    ++row;
  }
  return CreateCursor(instance, (left + kFingertip) * scale, kTop * scale, size, size,
                      andPlane.data(), xorPlane.data());
}
