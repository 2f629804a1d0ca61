// SavePicture: the working picture to a file. BMP is written here directly, as three
// writes (file header, info header with palette, pixels):
//
//   "BM" | bfSize = 54 + P + S | 0 | 0 | bfOffBits = 54 + P     14 bytes
//   the picture's 40-byte header and its P palette bytes          copied as they are
//   S = ((bits * width + 31) / 32) * 4 * height pixel bytes        copied as they are
//
// with P = 8, 64, 1024 or 0 for 1, 4, 8 or 24 bits. The other formats go through the
// temporary BMP, which is read back into an ImageDesc, converted where the writer needs
// it, and handed to the writer.

#include "imaging/save_picture.h"

#include <cstdio>
#include <string>

#include "imaging/bmp_reader.h"
#include "imaging/file_io.h"
#include "imaging/image.h"
#include "imaging/image_convert.h"
#include "imaging/writers.h"

namespace {

SaveMessageHook messageHook = nullptr;

// Message texts are formatted into at most this many bytes, as the application's
// message boxes are.
constexpr size_t kMessageBytes = 1024;

void showMessage(const char* text) {
  if (messageHook != nullptr) messageHook(text);
}

inline void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Removes the temporary BMP when the save ends, on every path.
class TempBmp {
 public:
  TempBmp() = default;
  TempBmp(const TempBmp&) = delete;
  TempBmp& operator=(const TempBmp&) = delete;
  ~TempBmp() {
    if (created_) fileDelete(path_.c_str());
  }
  FileHandle Create() {
    FileHandle file = fileCreateTemp(kSaveTempName, &path_);
    created_ = file != kNoFile;
    return file;
  }
  const char* Path() const { return path_.c_str(); }

 private:
  std::string path_;
  bool created_ = false;
};

// Writes the BMP file into `file` (closed here), created under the name `target`, or shows
// that it could not be created; 0 or one of -2, 253, 252, 251.
int32_t writeBmp(const CaptureDib* dib, FileHandle file, const char* target, uint32_t paletteBytes,
                 uint32_t pixelBytes) {
  if (file == kNoFile) {
    char text[kMessageBytes];
    std::snprintf(text, sizeof(text), "不能创建文件:\n%s", target);
    showMessage(text);
    return -2;
  }
  uint8_t fileHeader[14] = {'B', 'M'};
  put32(fileHeader + 2, 54 + paletteBytes + pixelBytes);
  put32(fileHeader + 10, 54 + paletteBytes);
  const uint32_t infoBytes = sizeof(BitmapInfoHeader) + paletteBytes;
  int32_t rc = 0;
  if (fileWrite(file, fileHeader, sizeof(fileHeader)) != sizeof(fileHeader)) {
    rc = 253;
  } else if (fileWrite(file, dib->header, infoBytes) != infoBytes) {
    rc = 252;
  } else if (fileWrite(file, dib->pixels, pixelBytes) != pixelBytes) {
    rc = 251;
  }
  fileClose(file);
  if (rc != 0) showMessage("不可重获的写入错误!");
  return rc;
}

// Calls the format's writer on the loaded image; 0, 247, -9, -10 or -11.
int32_t writeFormat(int32_t format, const char* fileName, ImageDesc* image, int32_t dpi,
                    const SaveOptions& options) {
  const int32_t imageClass = ClassifyImage(image);
  ImageDesc converted{};
  int32_t rc = 0;
  switch (format) {
    case kFormatGif: {
      ImageDesc* source = image;
      if (imageClass == kClassOther) {
        if (allocImage(&converted, image->header->biWidth, image->header->biHeight, 8) != 0) {
          return 247;
        }
        makeFixedPalette(&converted);
        if (reduceTo8Bit(image, &converted, kReduceNearest) != 0) {
          freeImage(&converted);
          return -10;
        }
        source = &converted;
      }
      // Interlaced GIF87a; the transparent index is not flagged.
      rc = saveGif(fileName, source, 1, 0);
      break;
    }
    case kFormatJpeg: {
      ImageDesc* source = image;
      if (imageClass == kClassBlackWhite) {
        if (allocImage(&converted, image->header->biWidth, image->header->biHeight, 8) != 0) {
          return -9;
        }
        if (expandBitsTo8(image, &converted) != 0) {
          freeImage(&converted);
          return -10;
        }
        source = &converted;
      }
      // Mode 2: baseline with optimised Huffman tables.
      rc = saveJpeg(fileName, source, options.jpegQuality, 2, dpi, dpi);
      break;
    }
    case kFormatPng:
      rc = savePng(fileName, image, 0, dpi, dpi, -1);
      break;
    default:
      // LZW; Group 4 for a black-and-white picture when the option is set.
      rc = saveTiff(fileName, image, imageClass == kClassBlackWhite && options.tiffGroup4 ? 4 : 1);
      break;
  }
  freeImage(&converted);
  return rc == 0 ? 0 : -11;
}

}  // namespace

void SetSaveMessageHook(SaveMessageHook hook) {
  messageHook = hook;
}

int32_t FormatFromName(const char* fileName) {
  static const char* const kExtensions[] = {"bmp", "gif", "jpg", "png", "tif"};
  if (fileName == nullptr) return kFormatNone;
  const std::string name(fileName);
  if (name.size() < 3) return kFormatNone;
  const char* tail = name.c_str() + name.size() - 3;
  for (int32_t i = 0; i < 5; ++i) {
    const char* ext = kExtensions[i];
    if (lower(tail[0]) == ext[0] && lower(tail[1]) == ext[1] && lower(tail[2]) == ext[2]) {
      return i;
    }
  }
  return kFormatNone;
}

int32_t SavePicture(const CaptureDib* dib, const char* fileName, const SaveOptions& options) {
  if (dib == nullptr || dib->header == nullptr || dib->pixels == nullptr || fileName == nullptr) {
    return -1;
  }
  const BitmapInfoHeader& h = *dib->header;
  const uint32_t bits = h.biBitCount;
  const uint32_t paletteBytes = captureDibPaletteBytes(bits);
  if ((bits != 1 && bits != 4 && bits != 8 && bits != 24) || h.biWidth <= 0 || h.biHeight <= 0) {
    return -1;
  }
  const uint64_t pixelBytes =
      static_cast<uint64_t>(imageRowBytes(static_cast<uint32_t>(h.biWidth), bits)) *
      static_cast<uint32_t>(h.biHeight);
  if (pixelBytes == 0 || pixelBytes > kMaxImageBytes) return -1;

  const int32_t format = FormatFromName(fileName);
  if (format < kFormatGif) {
    return writeBmp(dib, fileCreate(fileName), fileName, paletteBytes,
                    static_cast<uint32_t>(pixelBytes));
  }
  TempBmp temp;
  const FileHandle file = temp.Create();
  const char* target = temp.Path();
  int32_t rc = writeBmp(dib, file, target, paletteBytes, static_cast<uint32_t>(pixelBytes));
  if (rc != 0) return rc;

  BitmapInfoHeader info{};
  if (readBmpInfo(target, &info) != kImageOk) return -6;
  const int32_t depth = info.biBitCount == 1 ? 1 : info.biBitCount < 16 ? 8 : 24;
  ImageDesc image{};
  if (allocImage(&image, info.biWidth, info.biHeight, depth) != kImageOk) return -7;
  // The mean of the two resolutions in dots per inch, for both axes.
  const int32_t dpi = static_cast<int32_t>(
      ((info.biYPelsPerMeter * 0.0254 + 0.5) + (info.biXPelsPerMeter * 0.0254 + 0.5)) * 0.5);
  if (loadBmp(target, &image) != kImageOk) {
    freeImage(&image);
    return 248;
  }
  if (format == kFormatTiff && image.colors == 16) {
    // A 16-colour picture gets a full colour map; entries 16..255 keep the grey ramp.
    image.colors = 256;
  }
  rc = writeFormat(format, fileName, &image, dpi, options);
  freeImage(&image);
  return rc;
}
