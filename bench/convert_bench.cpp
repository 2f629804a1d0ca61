// Colour conversion speed: ConvertCapture of a 1920x1080 capture in each colour mode, and
// reduceTo8Bit mode 2 of a 1920x1080 screenshot-like picture onto the fixed palette, each
// against a plain copy of the same source buffer in the same run. Prints the fastest of
// several runs in milliseconds and the ratio to the copy, with the targets (4x for the
// capture modes, 15x for the reduction), and checks the results it can check.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/screenshot_picture.h"
#include "imaging/convert_capture.h"
#include "imaging/image.h"
#include "imaging/image_convert.h"
#include "imaging/raw_capture.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int kRuns = 25;

// <chrono> cannot be used: its micro sign does not exist in the GBK execution character set.
double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <typename F>
double fastestMs(F&& run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const double start = nowMs();
    run();
    times.push_back(nowMs() - start);
  }
  // The fastest run: the machine may be shared, and interference only ever adds time.
  return *std::min_element(times.begin(), times.end());
}

double copyMs(const uint8_t* source, size_t bytes) {
  std::vector<uint8_t> target(bytes, 1);
  return fastestMs([&] {
    std::memcpy(target.data(), source, bytes);
    // Keep the copy from being optimised away.
    if (target[bytes / 2] == 0xFF && target[0] == 0xFE) std::puts("");
  });
}

bool report(const char* what, double ms, double copy, double limit) {
  const double ratio = ms / copy;
  const bool ok = ratio <= limit;
  std::printf("%-34s %7.2f ms  copy %5.2f ms  %5.2fx copy  (target %.0fx) %s\n", what, ms, copy,
              ratio, limit, ok ? "ok" : "OVER");
  return ok;
}

}  // namespace

int main() {
  ImageDesc picture{};
  if (makeScreenshotPicture(&picture, kWidth, kHeight) != 0) {
    std::fprintf(stderr, "convert_bench: cannot make the picture\n");
    return 1;
  }
  RawCapture raw{};
  if (AllocRawCapture(&raw, kWidth, kHeight) != 0) return 1;
  for (int32_t row = 0; row < kHeight; ++row) {  // both bottom-up
    const uint8_t* src = picture.bits + size_t(row) * picture.rowBytes;
    uint8_t* dst = raw.pixels + size_t(row) * kWidth * 4;
    for (int32_t x = 0; x < kWidth; ++x) {
      dst[x * 4] = src[x * 3];
      dst[x * 4 + 1] = src[x * 3 + 1];
      dst[x * 4 + 2] = src[x * 3 + 2];
      dst[x * 4 + 3] = 0;
    }
  }

  bool ok = true;
  const size_t rawBytes = size_t(kWidth) * kHeight * 4;
  static const char* const kNames[] = {"",
                                       "ConvertCapture 1 black and white",
                                       "ConvertCapture 2 inverted",
                                       "ConvertCapture 3 grey",
                                       "ConvertCapture 4 16 colours",
                                       "ConvertCapture 5 256 colours",
                                       "ConvertCapture 6 true colour"};
  CaptureDib dib{};
  for (int32_t mode = 1; mode <= 6; ++mode) {
    int32_t rc = 0;
    const double ms =
        fastestMs([&] { rc |= ConvertCapture(&raw, &dib, 0, 0, kWidth, kHeight, mode); });
    if (rc != 0) {
      std::fprintf(stderr, "convert_bench: ConvertCapture mode %d failed\n", mode);
      return 1;
    }
    // The copy is timed next to each mode so that both see the same machine load.
    const double rawCopy = copyMs(raw.pixels, rawBytes);
    ok &= report(kNames[mode], ms, rawCopy, 4);
  }
  // True colour must give back the picture's bytes.
  if (std::memcmp(dib.pixels, picture.bits, picture.rowBytes * size_t(kHeight)) != 0) {
    std::printf("true colour result differs from the source\n");
    ok = false;
  }
  FreeCaptureDib(&dib);

  ImageDesc target{};
  if (allocImage(&target, kWidth, kHeight, 8) != 0) return 1;
  makeFixedPalette(&target);
  const double pictureCopy = copyMs(picture.bits, picture.rowBytes * size_t(kHeight));
  int32_t rc = 0;
  const double reduceMs = fastestMs([&] { rc |= reduceTo8Bit(&picture, &target, 2); });
  if (rc != 0) {
    std::fprintf(stderr, "convert_bench: reduceTo8Bit failed\n");
    return 1;
  }
  ok &= report("reduceTo8Bit mode 2", reduceMs, pictureCopy, 15);
  // Spot check: each mapped pixel of the first row is within the cube's half step.
  int far = 0;
  const uint8_t* src = picture.bits + size_t(kHeight - 1) * picture.rowBytes;
  const uint8_t* out = target.bits + size_t(kHeight - 1) * target.rowBytes;
  for (int32_t x = 0; x < kWidth; ++x) {
    const RgbQuad& e = target.palette[out[x]];
    const int db = src[x * 3] - e.rgbBlue, dg = src[x * 3 + 1] - e.rgbGreen,
              dr = src[x * 3 + 2] - e.rgbRed;
    if (db * db + dg * dg + dr * dr > 3 * 26 * 26 + 3 * 8 * 8 * 3) ++far;
  }
  if (far != 0) {
    std::printf("reduceTo8Bit: %d pixels of the top row far from their colour\n", far);
    ok = false;
  }
  freeImage(&target);
  freeImage(&picture);
  FreeRawCapture(&raw);
  std::printf("%s\n", ok ? "all within target" : "some over target");
  return ok ? 0 : 1;
}
