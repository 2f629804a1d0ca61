// The Adjust dialog's rules on arbitrary pictures and mouse paths: automatic trimming keeps a
// non-empty rectangle inside the one it was given, and dragging crop lines keeps the crop
// normalised and inside the picture whatever the zoom, scroll and mouse. Input: width and
// height (1..64), colour mode, the crop rectangle, a zoom step, two scroll positions, then
// mouse points (two bytes each) with the lines they start dragging; the rest fills the grab.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "capture/rules/adjust_geometry.h"
#include "capture/rules/auto_trim.h"
#include "imaging/convert_capture.h"
#include "imaging/raw_capture.h"

namespace {

constexpr size_t kHeader = 10;
constexpr size_t kMoves = 8;

bool Inside(const CropRect& inner, const CropRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom && inner.left < inner.right && inner.top < inner.bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader + 3 * kMoves) return 0;
  const int32_t width = data[0] % 64 + 1;
  const int32_t height = data[1] % 64 + 1;
  const int32_t mode = data[2] % 6 + 1;
  CropRect crop = {data[3] % width, data[4] % height, 0, 0};
  crop.right = crop.left + 1 + data[5] % (width - crop.left);
  crop.bottom = crop.top + 1 + data[6] % (height - crop.top);
  const double zoom = kZoomTable[data[7] % kZoomSteps];
  RawCapture raw = {};
  CaptureDib dib = {};
  if (AllocRawCapture(&raw, width, height) != 0) return 0;
  const uint8_t* fill = data + kHeader + 3 * kMoves;
  const size_t fillSize = size - kHeader - 3 * kMoves;
  const size_t rawBytes = static_cast<size_t>(width) * height * 4;
  for (size_t i = 0; fillSize > 0 && i < rawBytes; ++i) raw.pixels[i] = fill[i % fillSize];
  if (ConvertCapture(&raw, &dib, 0, 0, width, height, mode) == 0) {
    const CropRect trimmed = AutoTrim(dib, crop);
    if (!Inside(trimmed, crop)) __builtin_trap();
    const ViewPlace place = {zoom, data[8] % width, data[9] % height, 2, 2};
    CropRect dragged = crop;
    for (size_t m = 0; m < kMoves; ++m) {
      const uint8_t* move = data + kHeader + 3 * m;
      const int32_t state = move[2] % 16;
      const int32_t hit = HitLines(LinesOf(place, dragged), move[0] * 2 - 128, move[1] * 2 - 128);
      const int32_t lines = state == 0 ? hit : state;
      const int32_t after = DragCropLines(place, width, height, lines, move[0] * 2 - 128,
                                          move[1] * 2 - 128, &dragged);
      if (dragged.left > dragged.right || dragged.top > dragged.bottom || dragged.left < 0 ||
          dragged.top < 0 || dragged.right > width || dragged.bottom > height) {
        __builtin_trap();
      }
      // A swap hands a line's bit to its opposite; it never adds a line to the drag.
      if ((after & (kLineLeft | kLineRight)) == (kLineLeft | kLineRight) &&
          (lines & (kLineLeft | kLineRight)) != (kLineLeft | kLineRight)) {
        __builtin_trap();
      }
    }
  }
  FreeCaptureDib(&dib);
  FreeRawCapture(&raw);
  return 0;
}
