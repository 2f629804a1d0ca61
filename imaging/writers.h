#pragma once
// The format writers that the save pipeline calls after reloading its temporary BMP. Each
// follows the codec frame of codec_io.h, reads the image's area top row first without
// changing the image, and returns a library code (image.h). Their files document their
// options; the values the save pipeline passes are in save_picture.cpp.

#include <cstdint>

#include "imaging/image.h"

// GIF; depths 1 and 8.
int32_t saveGif(const char* fileName, ImageDesc* image, int32_t flags, int32_t transparentIndex);
// JPEG/JFIF; depths 8 and 24.
int32_t saveJpeg(const char* fileName, ImageDesc* image, int32_t quality, int32_t mode,
                 int32_t xDpi, int32_t yDpi);
// PNG; depths 1, 8 and 24; transparentIndex -1 for none.
int32_t savePng(const char* fileName, ImageDesc* image, int32_t options, int32_t xDpi, int32_t yDpi,
                int32_t transparentIndex);
// Little-endian TIFF; depths 1, 8, 16 and 24.
int32_t saveTiff(const char* fileName, ImageDesc* image, int32_t compression);
