#pragma once
// PNG chunk framing: length (4 bytes, big-endian, data bytes only), 4-letter type, data, and
// the CRC-32 of type and data (big-endian). An empty IEND chunk is
//   00 00 00 00 49 45 4E 44 AE 42 60 82

#include <cstdint>

#include "imaging/codec_io.h"

// Bytes a chunk adds around its data: length and type before, CRC after.
inline constexpr uint32_t kPngChunkHead = 8;
inline constexpr uint32_t kPngChunkTail = 4;

inline void pngPut32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Frames and writes one chunk in a single write. frame holds kPngChunkHead + size +
// kPngChunkTail bytes with the data already at frame + kPngChunkHead; the head and the tail
// are filled in here. size must stay below 2^31 (the PNG limit for a chunk). Returns 0, or -3
// after a short write.
int32_t pngWriteChunk(CodecIo* io, const char type[4], uint8_t* frame, uint32_t size);
