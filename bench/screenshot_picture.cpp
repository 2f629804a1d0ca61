/*
 * Paints a fixed 24-bit picture that looks like a desktop: a gradient wallpaper, three overlapping
 * windows with title, menu and status bars, lines of pseudo-random glyph text and icons, and a
 * grey task bar along the bottom. Painter draws everything through pixel, which takes top-down
 * coordinates, skips any point outside the picture and writes blue, green, red into the bottom-up
 * rows. Later drawing covers earlier drawing, so the order of calls in makeScreenshotPicture
 * decides which window lies on top.
 */
#include "bench/screenshot_picture.h"

#include <cstddef>

namespace {

struct Rgb {
  uint8_t r, g, b;
};

class Painter {
 public:
  explicit Painter(ImageDesc* image)
      : image_(image), width_(image->header->biWidth), height_(image->header->biHeight) {}

  void pixel(int32_t x, int32_t y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = image_->bits + size_t(image_->rowBytes) * size_t(height_ - 1 - y) + 3 * size_t(x);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }

  void fill(int32_t x0, int32_t y0, int32_t w, int32_t h, Rgb c) {
    for (int32_t y = y0; y < y0 + h; ++y) {
      for (int32_t x = x0; x < x0 + w; ++x) pixel(x, y, c);
    }
  }

  // Wallpaper: a diagonal two-colour gradient over the whole picture.
  void wallpaper() {
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        // t runs from 0 to 254 because x + 2y stays below width + 2 * height; at 1920 x 1080 the
        // far corner gives 4077 * 255 / 4080 = 254.
        const int32_t t = (x + 2 * y) * 255 / (width_ + 2 * height_);
        pixel(x, y, Rgb{uint8_t(20 + t / 3), uint8_t(60 + t / 2), uint8_t(120 + t / 2)});
      }
    }
  }

  // A 5x7 glyph from a small pseudo-random font of 64 shapes.
  void glyph(int32_t x, int32_t y, uint32_t code, Rgb ink) {
    // The code seeds the row sequence, so the same code always gives the same shape; each row
    // keeps the low five bits of a shifted step, one bit per column.
    uint32_t bits = (code + 1) * 2654435761u;
    for (int32_t row = 0; row < 7; ++row) {
      bits = bits * 1103515245u + 12345u;
      const uint32_t line = (bits >> 16) & 0x1F;
      for (int32_t col = 0; col < 5; ++col) {
        if (line & (1u << col)) pixel(x + col, y + row, ink);
      }
    }
  }

  void text(int32_t x, int32_t y, int32_t chars, uint32_t seed, Rgb ink) {
    uint32_t s = seed;
    for (int32_t i = 0; i < chars; ++i) {
      s = s * 1664525u + 1013904223u;
      // A skipped character still advances the position, since x comes from i, leaving a six-pixel
      // gap.
      if ((s >> 27) == 0) continue;  // a space now and then
      glyph(x + 6 * i, y, (s >> 20) % 64, ink);
    }
  }

  void window(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t seed) {
    // The grey rectangle one pixel larger on each side stays visible only as the border once the
    // contents are drawn over it.
    fill(x - 1, y - 1, w + 2, h + 2, Rgb{90, 90, 90});
    for (int32_t i = 0; i < w; ++i) {  // title bar: horizontal gradient
      const uint8_t t = uint8_t(i * 200 / w);
      fill(x + i, y, 1, 22, Rgb{uint8_t(10 + t / 4), uint8_t(36 + t / 3), uint8_t(106 + t / 2)});
    }
    text(x + 6, y + 8, (w - 60) / 6, seed, Rgb{255, 255, 255});
    fill(x, y + 22, w, h - 22, Rgb{240, 240, 240});
    fill(x, y + 22, w, 20, Rgb{212, 208, 200});  // menu bar
    text(x + 6, y + 28, (w - 12) / 12, seed + 1, Rgb{0, 0, 0});
    for (int32_t line = 0; y + 50 + 12 * line < y + h - 30; ++line) {
      const uint32_t s = seed * 31 + uint32_t(line);
      // Each line's length comes from its own seed and can be zero characters.
      text(x + 10, y + 50 + 12 * line, int32_t(s % ((w - 40) / 6)), s, Rgb{0, 0, 0});
    }
    fill(x, y + h - 24, w, 24, Rgb{212, 208, 200});  // status bar
    for (int32_t i = 0; i < 6; ++i) {                // icons
      const uint32_t s = seed * 7 + uint32_t(i);
      fill(x + 8 + 24 * i, y + h - 20, 16, 16,
           Rgb{uint8_t(s * 83), uint8_t(s * 151), uint8_t(s * 41)});
    }
  }

 private:
  ImageDesc* image_;
  int32_t width_, height_;
};

}  // namespace

int32_t makeScreenshotPicture(ImageDesc* image, int32_t width, int32_t height) {
  const int32_t rc = allocImage(image, width, height, 24);
  if (rc != kImageOk) return rc;
  Painter p(image);
  p.wallpaper();
  p.window(width / 20, height / 16, width / 2, height * 2 / 3, 1);
  p.window(width * 2 / 5, height / 4, width / 2, height / 2, 2);
  p.window(width / 8, height * 3 / 5, width / 3, height / 3, 3);
  p.fill(0, height - 30, width, 30, Rgb{200, 200, 200});  // task bar
  p.text(8, height - 20, width / 12, 99, Rgb{0, 0, 0});
  return kImageOk;
}
