/*
 * Allocates and releases the 32-bit raw grab and sets its accepted crop and colour mode.
 * AllocRawCapture frees any earlier pixels itself, so it can be called again on a filled record.
 * AcceptWholeArea copies the size set by a successful allocation.
 */
#include "imaging/raw_capture.h"

#include <cstdlib>

// Names in GBK (code page 936), spelled as bytes so that every build holds the same text.
const ColourModeRow kColourModeTable[kColourModeCount] = {
    {0, "\xD4\xAD\xCA\xBC\xD1\xD5\xC9\xAB\xC4\xA3\xCA\xBD"},  // 原始颜色模式
    {1, "\xBA\xDA\xBA\xCD\xB0\xD7 (1 \xCE\xBB)"},             // 黑和白 (1 位)
    {1, "\xBA\xDA\xB0\xD7\xB7\xAD\xD7\xAA (1 \xCE\xBB)"},     // 黑白翻转 (1 位)
    {8, "\xBB\xD2\xB6\xC8 (256 \xBD\xD7, 8 \xCE\xBB)"},       // 灰度 (256 阶, 8 位)
    {4, "16 \xC9\xAB (4 \xCE\xBB)"},                          // 16 色 (4 位)
    {8, "256 \xC9\xAB (8 \xCE\xBB)"},                         // 256 色 (8 位)
    {24, "\xD5\xE6\xB2\xCA\xC9\xAB (24 \xCE\xBB)"},           // 真彩色 (24 位)
};

int32_t AllocRawCapture(RawCapture* raw, int32_t width, int32_t height) {
  // Freeing first means every failing return below leaves the record empty rather than still
  // holding the previous grab.
  FreeRawCapture(raw);
  if (width <= 0 || height <= 0 || width > kMaxCaptureSide || height > kMaxCaptureSide) {
    return kImageBadRange;
  }
  // The product is taken in 64 bits so it cannot overflow. For example, 65535 x 65535 x 4 =
  // 17179344900, which is above UINT32_MAX and returns kImageNoMemory.
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  if (bytes > SIZE_MAX || bytes > UINT32_MAX) return kImageNoMemory;
  uint8_t* pixels = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(bytes)));
  if (pixels == nullptr) return kImageNoMemory;
  raw->header.biSize = sizeof(BitmapInfoHeader);
  raw->header.biWidth = width;
  raw->header.biHeight = height;
  raw->header.biPlanes = 1;
  raw->header.biBitCount = 32;
  raw->header.biSizeImage = static_cast<uint32_t>(bytes);
  raw->width = width;
  raw->height = height;
  raw->pixels = pixels;
  return kImageOk;
}

void FreeRawCapture(RawCapture* raw) {
  // std::free accepts null, so freeing an empty record does nothing.
  std::free(raw->pixels);
  *raw = RawCapture{};
}

void AcceptWholeArea(RawCapture* raw, uint16_t mode) {
  raw->cropX = 0;
  raw->cropY = 0;
  // The casts keep the full value because AllocRawCapture limits each side to 65535.
  raw->cropWidth = static_cast<uint16_t>(raw->width);
  raw->cropHeight = static_cast<uint16_t>(raw->height);
  raw->colourMode = mode;
}
