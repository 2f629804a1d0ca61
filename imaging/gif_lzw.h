#pragma once
// LZW coder for GIF image data. It takes pixel values (one byte each, below 2^codeSize) and
// writes the GIF "table based image data" that follows the minimum code size byte:
//   04 4C 01 00        one sub-block of 4 bytes, then the block terminator
// for the 1x1 picture {0} with code size 2 (clear 4, pixel 0, end 5, three bits each, packed
// least significant bit first).
//
// Coding: the dictionary holds 4096 codes (the 12-bit GIF limit). Codes start codeSize + 1 bits
// wide and grow by one bit exactly when a decoder grows (no early change): after the k-th code
// since the last clear when firstFree + k > 2^width. When code 4095 has just been assigned a
// clear code follows at once and coding restarts with an empty dictionary, so no code is ever
// 13 bits wide. The dictionary is never cleared for any other reason.
// Output goes out in data sub-blocks of 254 bytes (the last one shorter), batched per 16 blocks.
//
// Limits: codeSize 2 to 8 (GIF's own range for the minimum code size, 1-bit pictures use 2).

#include <cstdint>

#include "imaging/codec_io.h"

class GifLzwEncoder {
 public:
  static constexpr uint32_t kMaxCodes = 4096;  // 12-bit codes, the largest GIF allows
  static constexpr uint32_t kDictionaryBytes = kMaxCodes * (2 + 2 + 1);
  static constexpr uint32_t kOutputBytes = 4096;  // 16 sub-blocks of 1 + 254 bytes fit
  static constexpr uint32_t kWorkBytes = kDictionaryBytes + kOutputBytes;

  // work holds kWorkBytes bytes owned by the caller for the coder's life; codeSize is 2..8;
  // the bytes go to codecWrite(io). Emits the first clear code.
  void begin(int codeSize, uint8_t* work, CodecIo* io);
  // Codes count pixels; each value must be below 2^codeSize. 0, or -3 after a short write.
  int32_t put(const uint8_t* pixels, uint32_t count);
  // Emits the last string and the end code, flushes the bits, writes the last sub-block and
  // the block terminator 00. 0, or -3 after a short write.
  int32_t finish();

 private:
  void resetDictionary();
  int32_t emit(uint32_t code);
  int32_t pushByte(uint8_t byte);
  int32_t flushOutput();

  uint16_t* firstChild_ = nullptr;   // first string extending this code, 0 = none
  uint16_t* nextSibling_ = nullptr;  // next string with the same prefix, 0 = none
  uint8_t* lastByte_ = nullptr;      // pixel that ends this code's string
  uint8_t* out_ = nullptr;
  CodecIo* io_ = nullptr;
  uint32_t codeSize_ = 0;
  uint32_t clearCode_ = 0;
  uint32_t nextCode_ = 0;
  uint32_t width_ = 0;
  uint32_t emittedSinceClear_ = 0;
  uint32_t prefix_ = 0;
  bool havePrefix_ = false;
  uint32_t bitBuffer_ = 0;
  uint32_t bitCount_ = 0;
  uint32_t outPos_ = 0;
  uint32_t blockStart_ = 0;
  uint32_t blockFill_ = 0;
};
