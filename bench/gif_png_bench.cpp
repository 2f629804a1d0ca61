// GIF and PNG writers against peer encoders on a 1920x1080 screenshot-like picture.
//
//   PNG: savePng on the 24-bit picture vs Pillow at compression level 6 (bench/pillow_png.py)
//   GIF: saveGif on the picture mapped to the fixed 256-colour palette (as the save pipeline
//        does) vs giflib's EGifPutLine on the same indices and palette (in process), and vs
//        ImageMagick's convert from the same colours as raw RGB (whole process)
//
// Each encoder runs several times; the best time counts. Both our files are checked:
// Pillow decodes our PNG, giflib our GIF, and both must give back the source exactly.
// Prints times, sizes and the ratios ours / peer (below 1 is better for us).

#include <gif_lib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/screenshot_picture.h"
#include "imaging/image_convert.h"
#include "imaging/writers.h"

namespace {

// Every image this file handles is kWidth x kHeight; pictureRow and the read-back check rely on
// that instead of reading sizes from the header.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// Each in-process encoder runs this many times and only the fastest run counts; ImageMagick is run
// 3 times.
constexpr int kRepeats = 5;

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Size of a written file in bytes, or -1 when it cannot be opened, so a missing output shows up as
// -1 in the table.
long fileBytes(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

// Maps a top-down row number to the bottom-up storage: y 0 is the last stored row, kHeight - 1 the
// first.
const uint8_t* pictureRow(const ImageDesc& image, int32_t y) {
  return image.bits + size_t(image.rowBytes) * size_t(kHeight - 1 - y);
}

// Red, green, blue, top row first, of a 24-bit or palette picture.
std::vector<uint8_t> rawRgb(const ImageDesc& image) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(kWidth) * kHeight * 3);
  for (int32_t y = 0; y < kHeight; ++y) {
    const uint8_t* row = pictureRow(image, y);
    for (int32_t x = 0; x < kWidth; ++x) {
      // 24-bit rows hold blue, green, red per pixel, so the bytes are swapped; any other depth is
      // read as one palette index per byte.
      if (image.header->biBitCount == 24) {
        rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
      } else {
        const RgbQuad q = image.palette[row[x]];
        rgb.insert(rgb.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
      }
    }
  }
  return rgb;
}

bool writeRaw(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool giflibEncode(const std::string& path, const ImageDesc& image) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (gif == nullptr) return false;
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {image.palette[i].rgbRed, image.palette[i].rgbGreen, image.palette[i].rgbBlue};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // One global 256-entry map at 8 bits of colour resolution and background index 0, then one
  // full-size image that is not interlaced and has no local map; each step runs only if the one
  // before succeeded.
  bool ok = map != nullptr && EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
  for (int32_t y = 0; ok && y < kHeight; ++y) {
    // Rows go out top first, each as kWidth one-byte indices taken straight from the picture's
    // storage; the cast only serves giflib's non-const parameter, and the loop stops at the first
    // failed line.
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(pictureRow(image, y)), kWidth) == GIF_OK;
  }
  GifFreeMapObject(map);
  return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Decodes our GIF with giflib: same size, same colours, same indices.
bool giflibReadsBack(const std::string& path, const ImageDesc& image) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  // Our file must hold exactly one image on a screen of the picture's size, with a global map of
  // 256 colours.
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1 && gif->SWidth == kWidth &&
            gif->SHeight == kHeight && gif->SColorMap && gif->SColorMap->ColorCount == 256;
  for (int i = 0; ok && i < 256; ++i) {
    const GifColorType c = gif->SColorMap->Colors[i];
    ok = c.Red == image.palette[i].rgbRed && c.Green == image.palette[i].rgbGreen &&
         c.Blue == image.palette[i].rgbBlue;
  }
  for (int32_t y = 0; ok && y < kHeight; ++y) {
    // The decoded raster is kWidth bytes a row, top row first, so row y is compared with the
    // picture's top-down row y.
    ok = std::memcmp(gif->SavedImages[0].RasterBits + size_t(y) * kWidth, pictureRow(image, y),
                     kWidth) == 0;
  }
  DGifCloseFile(gif, &error);
  return ok;
}

template <typename F>
double best(int repeats, F run, bool* ok) {
  double fastest = 1e30;
  for (int i = 0; i < repeats; ++i) {
    const double start = now();
    if (!run()) *ok = false;
    const double elapsed = now() - start;
    if (elapsed < fastest) fastest = elapsed;
  }
  return fastest;
}

void row(const char* name, double seconds, long bytes) {
  std::printf("  %-34s %9.1f ms %10ld bytes\n", name, seconds * 1e3, bytes);
}

void ratio(const char* what, double oursSeconds, long oursBytes, double peerSeconds,
           long peerBytes) {
  std::printf("  ours / %-27s time %.2fx  size %.3fx\n", what, oursSeconds / peerSeconds,
              double(oursBytes) / double(peerBytes));
}

}  // namespace

int main() {
  // mkdtemp rewrites the X's in place, so the name must be a writable array; every file of the run
  // goes into this folder.
  char folder[] = "/tmp/gif_png_bench_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = std::string(folder) + "/";

  ImageDesc picture{}, mapped{};
  if (makeScreenshotPicture(&picture, kWidth, kHeight) != kImageOk ||
      allocImage(&mapped, kWidth, kHeight, 8) != kImageOk) {
    return 1;
  }
  makeFixedPalette(&mapped);
  // The GIF input is the picture reduced to the fixed palette; mapped.rgb is that result written
  // back as colours so ImageMagick encodes the same picture.
  if (reduceTo8Bit(&picture, &mapped, kReduceNearest) != kImageOk) return 1;
  bool ok = writeRaw(dir + "picture.rgb", rawRgb(picture)) &&
            writeRaw(dir + "mapped.rgb", rawRgb(mapped));

  std::printf("gif_png_bench: %dx%d screenshot-like picture, best of %d runs\n", kWidth, kHeight,
              kRepeats);

  // PNG
  const std::string ourPng = dir + "ours.png";
  const double pngOurs = best(
      kRepeats, [&] { return savePng(ourPng.c_str(), &picture, 0, 96, 96, -1) == 0; }, &ok);
  char command[1024];
  // The script reads picture.rgb, writes pillow.png and is given our PNG to decode; it must print
  // its best time, its file size and the word same when our PNG decodes back to the source.
  std::snprintf(command, sizeof command,
                "/usr/bin/python3 %s/pillow_png.py %spicture.rgb %d %d %spillow.png %s %d",
                SCV_BENCH_DIR, dir.c_str(), kWidth, kHeight, dir.c_str(), ourPng.c_str(), kRepeats);
  double pngPillow = 0;
  long pillowBytes = 0;
  char check[32] = "";
  // If popen fails, check stays empty, so pngSame is false; output that does not give all three
  // fields clears ok.
  if (FILE* p = popen(command, "r")) {
    if (std::fscanf(p, "%lf %ld %31s", &pngPillow, &pillowBytes, check) != 3) ok = false;
    pclose(p);
  }
  const bool pngSame = std::strcmp(check, "same") == 0;
  std::printf("PNG (24-bit, adaptive filters, level 6)\n");
  row("savePng", pngOurs, fileBytes(ourPng));
  row("Pillow 9, compress_level 6", pngPillow, pillowBytes);
  ratio("Pillow", pngOurs, fileBytes(ourPng), pngPillow, pillowBytes);
  std::printf("  round trip through Pillow: %s\n", pngSame ? "same pixels" : "DIFFERENT PIXELS");

  // GIF
  const std::string ourGif = dir + "ours.gif", giflibGif = dir + "giflib.gif";
  const double gifOurs = best(
      kRepeats, [&] { return saveGif(ourGif.c_str(), &mapped, 0, 0) == 0; }, &ok);
  const double gifLib = best(
      kRepeats, [&] { return giflibEncode(giflibGif, mapped); }, &ok);
  const std::string magickGif = dir + "magick.gif";
  // ImageMagick reads the mapped colours as raw 8-bit RGB and builds its own GIF from them, and
  // its time includes starting the process.
  const std::string magick = "/usr/bin/convert -size " + std::to_string(kWidth) + "x" +
                             std::to_string(kHeight) + " -depth 8 rgb:" + dir + "mapped.rgb " +
                             magickGif;
  const double gifMagick = best(
      3, [&] { return std::system(magick.c_str()) == 0; }, &ok);
  // Only our GIF is decoded and checked; the giflib and ImageMagick files are only timed and
  // measured.
  const bool gifSame = giflibReadsBack(ourGif, mapped);
  std::printf("GIF (the picture on the fixed 256-colour palette, not interlaced)\n");
  row("saveGif", gifOurs, fileBytes(ourGif));
  row("giflib 5.2 EGifPutLine", gifLib, fileBytes(giflibGif));
  row("ImageMagick convert (whole run)", gifMagick, fileBytes(magickGif));
  ratio("giflib", gifOurs, fileBytes(ourGif), gifLib, fileBytes(giflibGif));
  ratio("ImageMagick", gifOurs, fileBytes(ourGif), gifMagick, fileBytes(magickGif));
  std::printf("  round trip through giflib: %s\n", gifSame ? "same pixels" : "DIFFERENT PIXELS");

  freeImage(&mapped);
  freeImage(&picture);
  // The fixed names are removed one by one before the folder itself, since rmdir only removes an
  // empty folder.
  for (const char* name : {"picture.rgb", "mapped.rgb", "ours.png", "pillow.png", "ours.gif",
                           "giflib.gif", "magick.gif"}) {
    std::remove((dir + name).c_str());
  }
  rmdir(folder);
  // The exit status is 0 only when every run succeeded and both round trips gave back the source.
  return ok && pngSame && gifSame ? 0 : 1;
}
