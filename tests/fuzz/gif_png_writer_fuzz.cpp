// Fuzzes saveGif and savePng with pictures and arguments a caller could pass: any depth the
// library allocates, any area (reversed or outside the picture), palettes claiming any number
// of colours, every flag and option, any transparent index. Only crashes and sanitizer reports
// count; the files go to one temporary name per process.
//
// Input: 10 bytes of arguments, then palette and pixel bytes (repeated to fill the picture).
//   0 width - 1 (0..63)   1 height - 1 (0..63)   2 depth selector (1, 8, 24, 16)
//   3 GIF flags   4 PNG options   5 transparent index - 2 (-2..253, 0xFF: 300)
//   6 colors (0..255, 0xFF: 300)   7 area: bit 0 swap x, bit 1 swap y, bit 2 endX past edge
//   8 grey flag   9 compression field

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include <unistd.h>

#include "imaging/image.h"
#include "imaging/writers.h"
#include "tests/fuzz/fuzz_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  static const std::string base = "/tmp/gif_png_writer_fuzz_" + std::to_string(getpid());
  static const int32_t kDepths[4] = {1, 8, 24, 16};
  const int32_t width = (data[0] & 63) + 1;
  const int32_t height = (data[1] & 63) + 1;
  const int32_t depth = kDepths[data[2] & 3];
  ImageDesc image{};
  if (allocImage(&image, width, height, depth) != kImageOk) return 0;

  FillPicture(&image, data + 10, size - 10);
  image.colors = data[6] == 0xFF ? 300 : data[6];
  if (data[7] & 1) std::swap(image.startX, image.endX);
  if (data[7] & 2) std::swap(image.startY, image.endY);
  if (data[7] & 4) image.endX += 1;
  image.imageType = data[8] & 1;
  image.header->biCompression = data[9] & 1;
  const int32_t transparent = data[5] == 0xFF ? 300 : int32_t(data[5]) - 2;

  ImageDesc gifImage = image;
  saveGif((base + ".gif").c_str(), &gifImage, data[3] & 7, transparent);
  ImageDesc pngImage = image;
  savePng((base + ".png").c_str(), &pngImage, int8_t(data[4]), data[3], data[4], transparent);
  std::remove((base + ".gif").c_str());
  std::remove((base + ".png").c_str());

  image.header->biCompression = 0;
  freeImage(&image);
  return 0;
}
