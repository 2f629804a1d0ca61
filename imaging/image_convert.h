#pragma once
// Conversions between ImageDesc pictures used by the save pipeline: the fixed 256-colour
// palette for GIF, the mapping of 8- or 24-bit pixels onto a palette, and the expansion of
// 1-bit pictures to 8-bit grey. Each works on the images' areas (commonArea for two).

#include <cstdint>

#include "imaging/image.h"

// Writes the fixed 256-entry palette into an 8-bit picture and sets colors to 256: the ten
// first system colours, a 6x6x6 cube (levels 255..0, red outermost, blue innermost), twenty
// greys 16..244 in steps of 12, the ten last system colours. Returns 256, or 0 (nothing
// changed) when the picture is not 8-bit or has no room for 256 entries. imageType is kept.
int32_t makeFixedPalette(ImageDesc* image);

// reduceTo8Bit modes: 2 maps each pixel to the nearest palette colour through a search
// along the palette's widest axis; 3 does the same with Floyd-Steinberg error diffusion.
// Modes 0 and 1 (a palette-tree search) are not provided and are refused like modes
// outside 0..3.
constexpr int32_t kReduceNearest = 2;
constexpr int32_t kReduceDither = 3;

// Maps the pixels of an 8- or 24-bit `source` onto the existing palette of the 8-bit
// `target`, top row first, pixels left to right. Pixels whose components agree in their top
// five bits share the index found for the first of them. The palette is not changed.
// Codes: checkImage8or24's codes; -26 target not 8-bit; -1 missing palette or colours;
// -5 mode not 2 or 3; -14 out of memory.
int32_t reduceTo8Bit(ImageDesc* source, ImageDesc* target, int32_t mode);

// Every set bit of the 1-bit `source` becomes 255 and every clear bit 0 in the 8-bit
// `target`, whatever the source palette; the target then gets the grey ramp and flag.
// Codes: the validation codes of checkImage; -26 when the depths are not 1 and 8.
int32_t expandBitsTo8(ImageDesc* source, ImageDesc* target);
