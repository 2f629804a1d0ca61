#pragma once
// The image library's BMP reader: the header of a BMP file, and its pixels and palette
// into an allocated ImageDesc. Both run under the BMP reader's codec lock.

#include <cstdint>

#include "imaging/image.h"

// Fills `header` from the file's info header (a 12-byte header is widened to 40 bytes),
// completing biClrUsed (2^bits below 16 bits), biClrImportant and biSizeImage when 0.
// biHeight keeps its sign: negative for a top-down file.
// Codes: -4 cannot open; -27 no "BM" or fewer than 54 bytes; -9 a header that cannot
// describe a picture in the file (zero or negative width, zero height, a bit count outside
// 1..32, pixel data larger than 4 GiB, biSize or bfOffBits beyond the end of the file).
int32_t readBmpInfo(const char* fileName, BitmapInfoHeader* header);

// Reads the file into `image`'s area: the top-left corner of the file's picture lands at
// the area's top-left corner, the smaller width and height of the two are copied. The
// image must pass checkImage1to24 and have the file's depth (8 bits for a 4-bit file,
// 24 for 16 or 32). Palette files set min(biClrUsed, 256, room in the image) entries and
// `colors`; other files set `colors` to 0. The grey flag follows isGreyImage.
// Codes: checkImage's; readBmpInfo's; -26 depths do not fit; -9 an unsupported (bit count,
// compression) pair, run-length data with a position jump or overrunning a row, a top-down
// run-length file, or pixel or palette data cut short by the end of the file; -14.
// On failure the image may be partly filled; the caller frees it.
int32_t loadBmp(const char* fileName, ImageDesc* image);
