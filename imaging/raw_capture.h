#pragma once
// The raw capture: the 32-bit grab of the whole selected area from which the working
// picture is built in any colour mode and crop, as often as the user likes; and the table
// of colour modes that the settings, the tab pages, the Adjust dialog and the conversion
// index. Kept in the portable library because the conversion reads both.

#include <cstdint>

#include "imaging/image.h"

// Colour modes: index into kColourModeTable. Mode 0 (the display's own colours) is resolved
// to 4, 5 or 6 by the capture engine before any conversion.
enum ColorMode : int32_t {
  kColorDisplay = 0,
  kColorBlackWhite = 1,
  kColorInverted = 2,
  kColorGrey = 3,
  kColor16 = 4,
  kColor256 = 5,
  kColorTrue = 6
};
constexpr int32_t kColourModeCount = 7;

// One row of the colour-mode table: bits per pixel (0: resolved at capture time), then the
// GBK name in a 32-byte field.
struct ColourModeRow {
  int32_t bitsPerPixel;
  char name[32];
};
extern const ColourModeRow kColourModeTable[kColourModeCount];

// The largest grab: the accepted crop is kept in 16-bit fields.
constexpr int32_t kMaxCaptureSide = 65535;

struct RawCapture {
  // biSize 40, biWidth, biHeight, biPlanes 1, biBitCount 32, biSizeImage = width * height * 4:
  // the header a 32-bit GetDIBits needs.
  BitmapInfoHeader header;
  int32_t width;
  int32_t height;
  // Blue, green, red, ignored byte per pixel; rows bottom-up, no padding.
  uint8_t* pixels;
  // Accepted state: crop origin (y from the top), crop size, colour mode 1..6.
  uint16_t cropX;
  uint16_t cropY;
  uint16_t cropWidth;
  uint16_t cropHeight;
  uint16_t colourMode;
};

// Frees any previous pixels, then allocates a zero-filled width x height grab and fills the
// header; the accepted state is cleared. 0, -1 for a size outside 1..kMaxCaptureSide, -14.
int32_t AllocRawCapture(RawCapture* raw, int32_t width, int32_t height);
// Releases the pixels and empties the record; harmless when empty.
void FreeRawCapture(RawCapture* raw);
// The accepted state after a grab: the whole area and `mode` (1..6).
void AcceptWholeArea(RawCapture* raw, uint16_t mode);
