#pragma once
// Automatic trimming: the crop rectangle shrunk past the borders of one colour. The colour
// seen most often on the rectangle's border (the first seen on a tie) is the background;
// the rectangle then loses every leading and trailing row and column made only of it.
// Colours are compared as 24-bit colours: a palette picture's pixels through its palette.
#include <cstdint>

#include "capture/rules/adjust_geometry.h"
#include "imaging/capture_dib.h"

// The 24-bit colour (red << 16 | green << 8 | blue) of the pixel at (x, y), y from the top.
uint32_t PictureColour(const CaptureDib& dib, int32_t x, int32_t y);
// The background colour of the border of `crop`, counted over the top row, the bottom row,
// then the left and right columns between them.
uint32_t BorderBackground(const CaptureDib& dib, const CropRect& crop);
// Trims `crop` (which must lie inside the picture and not be empty); unchanged when the whole
// rectangle is background, or when it is not a valid rectangle of the picture.
CropRect AutoTrim(const CaptureDib& dib, CropRect crop);
