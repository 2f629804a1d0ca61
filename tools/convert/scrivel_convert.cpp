// scrivel-convert: converts a BMP file into any format Scrivel saves, through the same save
// pipeline as the program itself.
//
//   scrivel-convert [-m MODE] [-q QUALITY] [--g4] INPUT.bmp OUTPUT.ext
//   scrivel-convert -m 5 shot.bmp shot.gif      256 fixed colours, then an interlaced GIF
//
// Without -m the picture keeps its depth (1, 4, 8 or 24 bits; 16 and 32 become 24) and its
// palette. With -m it is first made a 32-bit capture and converted to colour mode MODE as a
// capture would be. The extension of OUTPUT chooses the format (bmp, gif, jpg, png, tif; any
// other name gets BMP content); the input's resolution goes into the file.
// On failure: exit status 1, one line on standard error, and no output file left behind.
// Formats other than BMP pass through the pipeline's temporary BMP in the temporary folder
// ($TMPDIR or /tmp under a unique name; "Scrivel.tmp" in TMP or TEMP on Windows), created
// exclusively and removed again whatever the outcome.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/bmp_reader.h"
#include "imaging/capture_dib.h"
#include "imaging/convert_capture.h"
#include "imaging/file_io.h"
#include "imaging/image.h"
#include "imaging/raw_capture.h"
#include "imaging/save_picture.h"

namespace {

const char kUsage[] =
    "usage: scrivel-convert [-m MODE] [-q QUALITY] [--g4] INPUT.bmp OUTPUT.ext\n"
    "Converts a BMP file to BMP, GIF, JPEG, PNG or TIFF, chosen by OUTPUT's extension\n"
    "(bmp, gif, jpg, png, tif; any other name gets BMP content).\n"
    "  -m MODE     first convert to a colour mode as a capture would be:\n"
    "              1 black and white, 2 inverted black and white, 3 256 greys,\n"
    "              4 16 colours, 5 256 colours, 6 true colour\n"
    "              (without -m the picture keeps its own depth and palette)\n"
    "  -q QUALITY  JPEG quality, 1 to 100 (default 75)\n"
    "  --g4        write black-and-white TIFF with CCITT Group 4 instead of LZW\n"
    "  -h          show this text\n"
    "Other formats than BMP pass through a temporary BMP in the temporary folder ($TMPDIR\n"
    "or /tmp; Scrivel.tmp in TMP or TEMP on Windows), removed again afterwards.\n";

struct Arguments {
  int32_t mode = 0;  // 0: keep the picture's depth
  int32_t quality = 75;
  bool group4 = false;
  const char* input = nullptr;
  const char* output = nullptr;
};

int fail(const std::string& cause) {
  std::fprintf(stderr, "scrivel-convert: %s\n", cause.c_str());
  return 1;
}

// A whole decimal number within [low, high].
bool parseNumber(const char* text, int32_t low, int32_t high, int32_t* value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  *value = int32_t(v);
  return true;
}

// Fills `args`; returns an error text, or an empty one when the arguments are good.
std::string parseArguments(int argc, char** argv, Arguments* args, bool* help) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      *help = true;
      return "";
    }
    if (a == "-m" || a == "-q") {
      if (i + 1 >= argc) return "option " + a + " needs a value";
      const char* value = argv[++i];
      if (a == "-m" && !parseNumber(value, 1, 6, &args->mode)) {
        return std::string("colour mode must be 1 to 6, not '") + value + "'";
      }
      if (a == "-q" && !parseNumber(value, 1, 100, &args->quality)) {
        return std::string("JPEG quality must be 1 to 100, not '") + value + "'";
      }
    } else if (a == "--g4") {
      args->group4 = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else if (args->input == nullptr) {
      args->input = argv[i];
    } else if (args->output == nullptr) {
      args->output = argv[i];
    } else {
      return "too many file names";
    }
  }
  if (args->output == nullptr) return "an input and an output file are needed (-h for help)";
  return "";
}

uint8_t indexAt(const ImageDesc& image, const uint8_t* row, uint32_t x) {
  if (image.header->biBitCount == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  return row[x];
}

// The working picture at the file's own depth: 1, 4 (from the 8-bit indices), 8 or 24 bits.
int32_t pictureAsIs(const ImageDesc& image, uint32_t fileBits, CaptureDib* dib) {
  const int32_t width = image.header->biWidth;
  const int32_t height = image.header->biHeight;
  const int32_t bits = fileBits == 1 ? 1 : fileBits == 4 ? 4 : fileBits <= 8 ? 8 : 24;
  const int32_t rc = AllocCaptureDib(dib, width, height, bits);
  if (rc != 0) return rc;
  const uint32_t entries = captureDibPaletteBytes(uint32_t(bits)) / sizeof(RgbQuad);
  RgbQuad* palette = captureDibPalette(dib);
  for (uint32_t i = 0; i < entries; ++i) palette[i] = image.palette[i];
  const uint32_t dibRow = imageRowBytes(uint32_t(width), uint32_t(bits));
  for (int32_t y = 0; y < height; ++y) {  // both stored bottom-up
    const uint8_t* from = image.bits + size_t(image.rowBytes) * uint32_t(y);
    uint8_t* to = dib->pixels + size_t(dibRow) * uint32_t(y);
    if (bits != 4) {
      std::memcpy(to, from, dibRow);
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t v = from[x] & 0x0F;
      to[x / 2] = (x & 1) ? uint8_t(to[x / 2] | v) : uint8_t(v << 4);
    }
  }
  return 0;
}

// The working picture in colour mode `mode`, made from a 32-bit capture of the image.
int32_t pictureInMode(const ImageDesc& image, int32_t mode, CaptureDib* dib) {
  const int32_t width = image.header->biWidth;
  const int32_t height = image.header->biHeight;
  RawCapture raw{};
  int32_t rc = AllocRawCapture(&raw, width, height);
  if (rc != 0) return rc;
  const uint32_t depth = image.header->biBitCount;
  for (int32_t y = 0; y < height; ++y) {  // both stored bottom-up
    const uint8_t* from = image.bits + size_t(image.rowBytes) * uint32_t(y);
    uint8_t* to = raw.pixels + size_t(width) * 4 * uint32_t(y);
    for (int32_t x = 0; x < width; ++x, to += 4) {
      if (depth == 24) {
        std::memcpy(to, from + 3 * x, 3);
      } else {
        const RgbQuad q = image.palette[indexAt(image, from, uint32_t(x))];
        to[0] = q.rgbBlue;
        to[1] = q.rgbGreen;
        to[2] = q.rgbRed;
      }
    }
  }
  AcceptWholeArea(&raw, uint16_t(mode));
  rc = ConvertCapture(&raw, dib, 0, 0, width, height, mode);
  FreeRawCapture(&raw);
  return rc;
}

std::string saveFailure(int32_t rc, const char* output) {
  const std::string name = output;
  switch (rc) {
    case -2:
      return "cannot create " + name;
    case 251:
    case 252:
    case 253:
      return "write failed on " + name + " (disk full?)";
    case -6:
    case 248:
      return "cannot read back the temporary BMP in " + tempFolder();
    case -7:
    case -9:
    case 247:
      return "out of memory";
    case -10:
      return "the colour conversion for the format failed";
    case -11:
      return "the format's writer could not write " + name;
    default:
      return "cannot save " + name + " (code " + std::to_string(rc) + ")";
  }
}

int run(const Arguments& args) {
  BitmapInfoHeader info{};
  int32_t rc = readBmpInfo(args.input, &info);
  if (rc != kImageOk) return fail(std::string(args.input) + ": " + imageErrorText(rc));
  // A top-down file (negative height) is read into the same bottom-up picture.
  const int32_t height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
  const uint32_t fileBits = info.biBitCount;
  const int32_t depth = fileBits == 1 ? 1 : fileBits <= 8 ? 8 : 24;
  ImageDesc image{};
  rc = allocImage(&image, info.biWidth, height, depth);
  if (rc == kImageOk) rc = loadBmp(args.input, &image);
  if (rc != kImageOk) {
    freeImage(&image);
    return fail(std::string(args.input) + ": " + imageErrorText(rc));
  }

  CaptureDib dib{};
  rc = args.mode == 0 ? pictureAsIs(image, fileBits, &dib) : pictureInMode(image, args.mode, &dib);
  freeImage(&image);
  if (rc != 0) {
    FreeCaptureDib(&dib);
    return fail("out of memory for the picture");
  }
  dib.header->biXPelsPerMeter = info.biXPelsPerMeter;
  dib.header->biYPelsPerMeter = info.biYPelsPerMeter;

  const SaveOptions options{args.quality, args.group4};
  rc = SavePicture(&dib, args.output, options);
  FreeCaptureDib(&dib);
  if (rc == 0) return 0;
  // A short BMP write leaves its file (the pipeline closes it); the other failures either
  // never created the output or had their writer delete it.
  if (rc >= 251 && rc <= 253) fileDelete(args.output);
  return fail(saveFailure(rc, args.output));
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  bool help = false;
  const std::string error = parseArguments(argc, argv, &args, &help);
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!error.empty()) return fail(error);
  return run(args);
}
