#pragma once
// Turns the 32-bit raw capture into the working picture in one of the colour modes 1..6.

#include <cstdint>

#include "imaging/capture_dib.h"
#include "imaging/raw_capture.h"

// Converts the width x height rectangle of `raw` whose top-left corner is (x, y) into a new
// `dib` (its previous blocks are freed) at the mode's depth, with the mode's palette.
// Per pixel with components B, G, R and L = B + 5G + 2R (0..2040):
//   1  black and white, 1 bit: white (1) when L > 1016
//   2  inverted black and white, 1 bit: white (1) when L <= 1016
//   3  grey, 8 bits: index L / 8 on the grey ramp
//   4  16 colours, 4 bits: nearestTable16 at ((R+16)/32, (G+16)/32, (B+16)/32)
//   5  256 colours, 8 bits: nearestTable256 at ((R+8)/16, (G+8)/16, (B+8)/16)
//   6  true colour, 24 bits: blue, green, red copied
// No dithering. Returns 0, -1 for a mode outside 1..6, a missing grab or a rectangle not
// inside the grab (the previous picture is then kept), or AllocCaptureDib's -1 or -2.
int32_t ConvertCapture(const RawCapture* raw, CaptureDib* dib, int32_t x, int32_t y, int32_t width,
                       int32_t height, int32_t mode);
