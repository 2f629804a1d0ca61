#include "imaging/png_chunk.h"

#include "imaging/crc32.h"

int32_t pngWriteChunk(CodecIo* io, const char type[4], uint8_t* frame, uint32_t size) {
  pngPut32(frame, size);
  for (int i = 0; i < 4; ++i) frame[4 + i] = uint8_t(type[i]);
  // The CRC covers the type and the data, not the length.
  pngPut32(frame + kPngChunkHead + size, crc32Update(0, frame + 4, 4 + size_t(size)));
  return codecWrite(io, frame, kPngChunkHead + size + kPngChunkTail);
}
