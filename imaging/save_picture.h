#pragma once
// The save pipeline: choosing a format from a file name and writing the working picture.

#include <cstdint>

#include "imaging/capture_dib.h"

// Position of the name's last three characters among "bmp", "gif", "jpg", "png", "tif"
// (case-insensitive): 0..4, or -1 when none matches (".jpeg" and ".tiff" included).
enum : int32_t {
  kFormatNone = -1,
  kFormatBmp = 0,
  kFormatGif = 1,
  kFormatJpeg = 2,
  kFormatPng = 3,
  kFormatTiff = 4
};
int32_t FormatFromName(const char* fileName);

// Application settings the pipeline needs.
struct SaveOptions {
  int32_t jpegQuality;  // JPGQuality
  bool tiffGroup4;      // TIFCompression: Group 4 for black-and-white TIFF
};

// Receives the two messages SavePicture shows itself (already formatted, GBK). The
// application routes it to its message box; without a hook the texts are dropped.
using SaveMessageHook = void (*)(const char* text);
void SetSaveMessageHook(SaveMessageHook hook);

// Name of the intermediate BMP of the non-BMP formats, in tempFolder(): "Scrivel.tmp" on
// Windows, created anew by every such save, and a unique name made from it elsewhere
// (fileCreateTemp). It is removed when the save ends, on every path.
inline constexpr char kSaveTempName[] = "Scrivel.tmp";

// Writes `dib` (1, 4, 8 or 24 bits; its biXPelsPerMeter and biYPelsPerMeter already set)
// to `fileName`: BMP content when FormatFromName is 0 or -1; otherwise a temporary BMP,
// reloaded and handed to the format's writer. Results:
//   0     saved
//   -1    no picture (missing blocks or a header that is not a working picture)
//   -2    the BMP target or the temporary BMP cannot be created ("不能创建文件:\n%s" shown)
//   253, 252, 251  short write of the file header, the info header and palette, the pixels
//         ("不可重获的写入错误!" shown; the file is closed, not deleted)
//   -6    the temporary BMP cannot be read back (readBmpInfo)
//   -7    the loaded image cannot be allocated
//   248   loadBmp failed
//   247   GIF: the 8-bit image for a true-colour picture cannot be allocated
//   -9    JPEG: the 8-bit image for a black-and-white picture cannot be allocated
//   -10   reduceTo8Bit or expandBitsTo8 failed
//   -11   the writer failed (it leaves no output file)
int32_t SavePicture(const CaptureDib* dib, const char* fileName, const SaveOptions& options);
