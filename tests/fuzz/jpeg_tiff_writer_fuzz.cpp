// Fuzzes saveJpeg and saveTiff with pictures and arguments a caller could pass: any depth the
// library allocates, any area (reversed or outside the picture), palettes claiming any number
// of colours, any quality, mode, resolution and compression option. Only crashes and
// sanitizer reports count; the files go to one temporary name per process.
//
// Input: 10 bytes of arguments, then palette and pixel bytes (repeated to fill the picture).
//   0 width - 1 (bits 0-5; bit 6: times 50, for runs past 2560)   1 height - 1 (0..63)
//   2 depth selector (1, 8, 24, 16)   3 quality + 20 (-20..235)   4 JPEG mode (0..3)
//   5 TIFF compression + 2 (-2..21)   6 colors (0..255, 0xFF: 300)
//   7 area: bit 0 swap x, bit 1 swap y, bit 2 endX past edge, bit 3 startX 3
//   8 grey flag   9 dpi: x = value, y = value / 2

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "imaging/image.h"
#include "imaging/writers.h"
#include "tests/fuzz/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  static const std::string base = "/tmp/jpeg_tiff_writer_fuzz_" + std::to_string(getpid());
  static const int32_t kDepths[4] = {1, 8, 24, 16};
  const int32_t width = ((data[0] & 63) + 1) * ((data[0] & 64) ? 50 : 1);
  const int32_t height = (data[1] & 63) + 1;
  const int32_t depth = kDepths[data[2] & 3];
  ImageDesc image{};
  if (allocImage(&image, width, height, depth) != kImageOk) return 0;

  FillPicture(&image, data + 10, size - 10);
  image.colors = data[6] == 0xFF ? 300 : data[6];
  if (data[7] & 8) image.startX = image.endX > 3 ? 3 : image.endX;
  if (data[7] & 1) std::swap(image.startX, image.endX);
  if (data[7] & 2) std::swap(image.startY, image.endY);
  if (data[7] & 4) image.endX += 1;
  image.imageType = data[8] & 1;

  ImageDesc jpegImage = image;
  saveJpeg((base + ".jpg").c_str(), &jpegImage, int32_t(data[3]) - 20, data[4] & 3, data[9],
           data[9] / 2);
  ImageDesc tiffImage = image;
  saveTiff((base + ".tif").c_str(), &tiffImage, int32_t(data[5] % 24) - 2);
  std::remove((base + ".jpg").c_str());
  std::remove((base + ".tif").c_str());
  freeImage(&image);
  return 0;
}
