#pragma once
// The fixed palettes of the colour modes and the nearest-colour lookup tables behind the
// 16- and 256-colour modes.

#include <cstdint>

#include "imaging/image.h"

// Mode 4: the 16 standard colours. Mode 5: 256 distinct colours.
extern const RgbQuad kPalette16[16];
extern const RgbQuad kPalette256[256];

// Grid sizes of the lookup tables: components are rounded to steps of 32 (0..8) for the
// 16-colour table and of 16 (0..16) for the 256-colour table; the last grid value is 256.
constexpr uint32_t kGrid16 = 9;
constexpr uint32_t kGrid256 = 17;

// Palette index nearest to each grid point, indexed (r * grid + g) * grid + b; on equal
// squared distances the lowest index wins. Built on first use (thread-safe), then read-only.
const uint8_t* nearestTable16();   // 729 entries over kPalette16
const uint8_t* nearestTable256();  // 4913 entries over kPalette256
