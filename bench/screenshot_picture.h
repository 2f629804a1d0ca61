#pragma once
// A deterministic 24-bit picture that looks like a screenshot: window frames with title-bar
// gradients, flat panels, lines of small glyphs standing in for text, icons and a wallpaper
// gradient. Benchmarks encode it with our writers and with peer tools.

#include <cstdint>

#include "imaging/image.h"

// Allocates `image` (24 bits, width x height) and paints the picture; 0 or allocImage's code.
int32_t makeScreenshotPicture(ImageDesc* image, int32_t width, int32_t height);
