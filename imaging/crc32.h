#pragma once
// CRC-32 as PNG chunks and zip files use it: polynomial 0xEDB88320 (bit-reversed 0x04C11DB7),
// register preset to all ones, result complemented. crc32Update chains over several buffers:
//   uint32_t crc = crc32Update(0, type, 4); crc = crc32Update(crc, data, size);
// gives the CRC of type followed by data. crc32Update(0, "123456789", 9) is 0xCBF43926.

#include <cstddef>
#include <cstdint>

// Returns the CRC of everything passed so far; start a new sum with crc = 0.
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t size);
