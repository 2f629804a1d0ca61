#pragma once
// Helpers shared by the image library's tests: a private folder per test, whole-file I/O,
// a builder for hand-made BMP files, and running a peer tool (native builds only).

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace imgtest {

using Bytes = std::vector<uint8_t>;

// A fresh folder removed with its contents at destruction; the library's temporary
// folder (TMPDIR, or TMP and TEMP on Windows) points into it while it lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path(const std::string& name) const;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::string savedTemp_;
};

// prefix, number, suffix as one name ("f" 3 ".bmp" -> "f3.bmp").
std::string numbered(const char* prefix, long number, const char* suffix);

bool writeFile(const std::string& name, const Bytes& data);
Bytes readFile(const std::string& name);
bool fileExists(const std::string& name);

// Little-endian appenders.
void put16(Bytes& b, uint32_t v);
void put32(Bytes& b, uint32_t v);

// A BMP file: 14-byte file header, a 40-byte (or 12-byte) info header, an optional
// extra block (channel masks), the palette, then `pixels`. Offsets and sizes are computed
// unless set.
struct BmpRecipe {
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t infoSize = 40;  // 12 for the OS/2 header
  uint32_t clrUsed = 0;
  int32_t xPels = 0;
  int32_t yPels = 0;
  Bytes extra;    // between the header and the palette (masks)
  Bytes palette;  // 4 bytes an entry (3 with a 12-byte header)
  Bytes pixels;
  int64_t offBits = -1;  // -1: computed
};
Bytes makeBmp(const BmpRecipe& recipe);

// Pixels of a picture's row y (0 = top) in an ImageDesc.
const uint8_t* imageRow(const ImageDesc& image, uint32_t y);

#ifndef _WIN32
// Runs a shell command; returns its exit status and appends its standard output.
int runCommand(const std::string& command, std::string* output);
#endif

}  // namespace imgtest
