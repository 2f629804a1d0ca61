// Fuzz target for the BMP reader: any bytes as a file, read with readBmpInfo and then
// loaded with loadBmp into a picture of the file's size (capped) and into a smaller one
// with an offset area, at the matching depth and at a wrong one.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "imaging/bmp_reader.h"
#include "imaging/image.h"

namespace {

// Pictures larger than this are loaded into a capped target: the reader must cope with any
// file size against any target size, and the fuzzer stays fast.
constexpr int32_t kMaxSide = 512;

const std::string& scratchFile() {
  static const std::string name = "/tmp/bmp_reader_fuzz_" + std::to_string(getpid()) + ".bmp";
  return name;
}

void loadInto(const char* name, int32_t width, int32_t height, int32_t bits, uint32_t startX) {
  ImageDesc image{};
  if (allocImage(&image, width, height, bits) != kImageOk) return;
  if (startX < image.endX) image.startX = startX;
  loadBmp(name, &image);
  freeImage(&image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* name = scratchFile().c_str();
  FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  BitmapInfoHeader info{};
  if (readBmpInfo(name, &info) == kImageOk) {
    const int32_t height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    const int32_t width = info.biWidth < kMaxSide ? info.biWidth : kMaxSide;
    const int32_t rows = height < kMaxSide ? height : kMaxSide;
    const int32_t bits = info.biBitCount == 1 ? 1 : info.biBitCount < 16 ? 8 : 24;
    loadInto(name, width, rows, bits, 0);
    loadInto(name, width / 2 + 1, rows / 2 + 1, bits, 3);
    loadInto(name, 7, 5, bits == 24 ? 8 : 24, 0);
  }
  std::remove(name);
  return 0;
}
