// Palette mapping for the GIF path: the fixed 256-colour palette and reduceTo8Bit.
//
// reduceTo8Bit finds a pixel's nearest palette entry (smallest squared distance in red,
// green, blue) with a sorted-axis search: the palette is ordered by its widest channel
// (largest descending), a 256-entry start table gives the first candidate for a channel
// value, and the search walks outward from it while the axis distance alone can still beat
// the best full distance. A cache keyed by the top five bits of each component keeps the
// index found for the first pixel of each key.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/codec_io.h"
#include "imaging/image_convert.h"

namespace {

// The platform's default palette as red, green, blue: ten colours at each end.
constexpr uint8_t kSystemFirst[10][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
constexpr uint8_t kSystemLast[10][3] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};

struct Colour {
  int32_t red;
  int32_t green;
  int32_t blue;
};

inline int32_t squared(int32_t v) {
  return v * v;
}

inline int32_t distance(const Colour& a, const RgbQuad& b) {
  return squared(a.red - b.rgbRed) + squared(a.green - b.rgbGreen) + squared(a.blue - b.rgbBlue);
}

// The palette sorted along its widest channel, with the start table.
class AxisSearch {
 public:
  AxisSearch(const RgbQuad* palette, uint32_t count) : palette_(palette) {
    chooseAxis(count);
    sortByKey(count);
    fillStart();
  }

  uint8_t nearest(const Colour& c) const {
    const int32_t v = axisOf(c);
    const int32_t n = static_cast<int32_t>(order_.size());
    int32_t start = start_[v];
    int32_t best = start;
    int32_t d = distance(c, palette_[order_[start]]);
    // Larger keys first, then smaller ones, while the axis distance can still win.
    for (int32_t q = start - 1; q >= 0 && d != 0; --q) {
      if (squared(keys_[q] - v) >= d) break;
      const int32_t full = distance(c, palette_[order_[q]]);
      if (full < d) {
        d = full;
        best = q;
      }
    }
    for (int32_t q = start + 1; q < n && d != 0; ++q) {
      if (squared(keys_[q] - v) >= d) break;
      const int32_t full = distance(c, palette_[order_[q]]);
      if (full < d) {
        d = full;
        best = q;
      }
    }
    return order_[best];
  }

 private:
  enum Axis { kRed, kGreen, kBlue };

  int32_t axisOf(const Colour& c) const {
    return axis_ == kRed ? c.red : axis_ == kGreen ? c.green : c.blue;
  }
  int32_t keyOf(uint8_t index) const {
    const RgbQuad& e = palette_[index];
    return axis_ == kRed ? e.rgbRed : axis_ == kGreen ? e.rgbGreen : e.rgbBlue;
  }

  void chooseAxis(uint32_t count) {
    int32_t lo[3] = {255, 255, 255};
    int32_t hi[3] = {0, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t c[3] = {palette_[i].rgbRed, palette_[i].rgbGreen, palette_[i].rgbBlue};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], c[k]);
        hi[k] = std::max(hi[k], c[k]);
      }
    }
    const int32_t red = hi[0] - lo[0];
    const int32_t green = hi[1] - lo[1];
    const int32_t blue = hi[2] - lo[2];
    if (red > blue) {
      axis_ = red >= green ? kRed : kGreen;
    } else {
      axis_ = green > blue ? kGreen : kBlue;
    }
  }

  // Shell sort, descending keys, gaps ..., 40, 13, 4, 1 starting above count / 9.
  void sortByKey(uint32_t count) {
    order_.resize(count);
    for (uint32_t i = 0; i < count; ++i) order_[i] = static_cast<uint8_t>(i);
    uint32_t gap = 1;
    while (gap <= count / 9) gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3) {
      for (uint32_t i = gap; i < count; ++i) {
        const uint8_t moving = order_[i];
        const int32_t key = keyOf(moving);
        uint32_t j = i;
        while (j >= gap && keyOf(order_[j - gap]) < key) {
          order_[j] = order_[j - gap];
          j -= gap;
        }
        order_[j] = moving;
      }
    }
    keys_.resize(count);
    for (uint32_t i = 0; i < count; ++i) keys_[i] = keyOf(order_[i]);
  }

  // From the smallest key upwards: channel values up to the midpoint between a key k and
  // the next larger key k' start at the first entry of k's group, the rest up to k' at the
  // last entry of k's. Values above the largest key start at position 0.
  void fillStart() {
    std::fill(std::begin(start_), std::end(start_), 0);
    int32_t pos = static_cast<int32_t>(keys_.size()) - 1;
    int32_t v = 0;
    while (pos > 0 && v < 256) {
      const int32_t k = keys_[pos];
      int32_t p = pos;
      while (p >= 0 && keys_[p] == k) --p;
      if (p < 0) break;
      const int32_t larger = keys_[p];
      const int32_t mid = k + (larger - k) / 2;
      for (; v <= mid && v < 256; ++v) start_[v] = p + 1;
      for (; v <= larger && v < 256; ++v) start_[v] = p;
      pos = p;
    }
  }

  const RgbQuad* palette_;
  Axis axis_ = kRed;
  std::vector<uint8_t> order_;
  std::vector<int32_t> keys_;
  int32_t start_[256];
};

// Cache keyed by the top five bits of red, green and blue.
constexpr uint32_t kCacheSize = 32768;
inline uint32_t cacheKey(const Colour& c) {
  return (static_cast<uint32_t>(c.red) >> 3) * 1024 + (static_cast<uint32_t>(c.green) >> 3) * 32 +
         (static_cast<uint32_t>(c.blue) >> 3);
}

inline int32_t clampByte(int32_t v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Reads the source row of the picture's row `y` into colours.
void readRow(const ImageDesc* source, uint32_t y, uint32_t columns, const RgbQuad* lut,
             Colour* out) {
  const uint32_t height = static_cast<uint32_t>(source->header->biHeight);
  const uint8_t* row = source->bits + static_cast<size_t>(height - 1 - y) * source->rowBytes;
  if (source->header->biBitCount == 8) {
    const uint8_t* p = row + source->startX;
    for (uint32_t c = 0; c < columns; ++c) {
      const RgbQuad& e = lut[p[c]];
      out[c] = Colour{e.rgbRed, e.rgbGreen, e.rgbBlue};
    }
  } else {
    const uint8_t* p = row + static_cast<size_t>(source->startX) * 3;
    for (uint32_t c = 0; c < columns; ++c, p += 3) out[c] = Colour{p[2], p[1], p[0]};
  }
}

}  // namespace

int32_t makeFixedPalette(ImageDesc* image) {
  if (image == nullptr || image->header == nullptr || image->header->biBitCount != 8 ||
      image->palette == nullptr || imagePaletteCapacity(image) < 256) {
    return 0;
  }
  RgbQuad* p = image->palette;
  auto put = [&p](uint8_t red, uint8_t green, uint8_t blue) {
    *p++ = RgbQuad{blue, green, red, 0};
  };
  for (const auto& c : kSystemFirst) put(c[0], c[1], c[2]);
  static constexpr uint8_t kLevels[6] = {255, 204, 153, 102, 51, 0};
  for (uint8_t red : kLevels) {
    for (uint8_t green : kLevels) {
      for (uint8_t blue : kLevels) put(red, green, blue);
    }
  }
  for (int32_t i = 0; i < 20; ++i) {
    const uint8_t v = static_cast<uint8_t>(16 + 12 * i);
    put(v, v, v);
  }
  for (const auto& c : kSystemLast) put(c[0], c[1], c[2]);
  image->colors = 256;
  return 256;
}

int32_t reduceTo8Bit(ImageDesc* source, ImageDesc* target, int32_t mode) {
  int32_t rc = checkImage8or24(source);
  if (rc != kImageOk) return rc;
  rc = checkImage8or24(target);
  if (rc != kImageOk) return rc;
  if (target->header->biBitCount != 8) return kImageBadDepth;
  const bool paletteSource = source->header->biBitCount == 8;
  if (paletteSource && (source->palette == nullptr || source->colors <= 0)) {
    return kImageBadRange;
  }
  if (target->palette == nullptr || target->colors <= 0) return kImageBadRange;
  if (mode != kReduceNearest && mode != kReduceDither) return kImageBadOption;

  // The work buffers are per call; the lock keeps concurrent calls from holding several
  // sets at once, as the other codecs do.
  CodecLock lock(Codec::kReduce);
  const uint32_t count = std::min<uint32_t>(
      {static_cast<uint32_t>(target->colors), 256u, imagePaletteCapacity(target)});
  if (count == 0) return kImageBadRange;

  // Source palette indices beyond the colours in use read as black.
  RgbQuad lut[256] = {};
  if (paletteSource) {
    const uint32_t used = std::min<uint32_t>(
        {static_cast<uint32_t>(source->colors), 256u, imagePaletteCapacity(source)});
    std::memcpy(lut, source->palette, used * sizeof(RgbQuad));
  }

  const AreaSize area = commonArea(source, target);
  // Index found per cache key; -1 until the first pixel of the key is searched.
  int16_t* cache = static_cast<int16_t*>(std::malloc(kCacheSize * sizeof(int16_t)));
  // Current and next row of colours, with one spare column on each side for the diffusion.
  const size_t rowColours = static_cast<size_t>(area.columns) + 2;
  Colour* rows = static_cast<Colour*>(std::malloc(rowColours * 2 * sizeof(Colour)));
  if (cache == nullptr || rows == nullptr) {
    std::free(cache);
    std::free(rows);
    return kImageNoMemory;
  }
  std::memset(cache, 0xFF, kCacheSize * sizeof(int16_t));
  const AxisSearch search(target->palette, count);
  auto indexOf = [&](const Colour& colour) {
    const uint32_t key = cacheKey(colour);
    if (cache[key] < 0) cache[key] = search.nearest(colour);
    return static_cast<uint8_t>(cache[key]);
  };
  const uint32_t targetHeight = static_cast<uint32_t>(target->header->biHeight);
  const uint32_t sourceHeight = static_cast<uint32_t>(source->header->biHeight);
  auto targetRow = [&](uint32_t r) {
    return target->bits +
           static_cast<size_t>(targetHeight - 1 - (target->startY + r)) * target->rowBytes +
           target->startX;
  };

  if (mode == kReduceNearest && !paletteSource) {
    // Straight from the source bytes: the common case of the save pipeline.
    for (uint32_t r = 0; r < area.rows; ++r) {
      const uint8_t* p =
          source->bits +
          static_cast<size_t>(sourceHeight - 1 - (source->startY + r)) * source->rowBytes +
          static_cast<size_t>(source->startX) * 3;
      uint8_t* out = targetRow(r);
      // Blue, green and red of a pixel in one little-endian word read at its first byte
      // (the word's top byte belongs to the next pixel); the last pixel of a row is read
      // byte by byte so that no read passes the end of the row.
      auto keyOfWord = [](const uint8_t* pixel) {
        uint32_t w;
        std::memcpy(&w, pixel, 4);
        return ((w >> 9) & 0x7C00) | ((w >> 6) & 0x3E0) | ((w >> 3) & 0x1F);
      };
      auto indexFor = [&](uint32_t key, const uint8_t* pixel) {
        int16_t index = cache[key];
        if (index < 0) {
          index = search.nearest(Colour{pixel[2], pixel[1], pixel[0]});
          cache[key] = index;
        }
        return static_cast<uint8_t>(index);
      };
      const uint32_t last = area.columns - 1;
      uint32_t c = 0;
      // Four pixels (12 bytes) a step: keys from a 64-bit and a 32-bit word, four lookups
      // at once, one store.
      auto keyOf = [](uint64_t bgr) {
        return static_cast<uint32_t>(((bgr >> 9) & 0x7C00) | ((bgr >> 6) & 0x3E0) |
                                     ((bgr >> 3) & 0x1F));
      };
      for (; c + 4 <= last; c += 4, p += 12) {
        uint64_t w0;
        uint32_t w1;
        std::memcpy(&w0, p, 8);
        std::memcpy(&w1, p + 8, 4);
        const uint32_t keys[4] = {keyOf(w0), keyOf(w0 >> 24),
                                  keyOf((w0 >> 48) | (uint64_t(w1) << 16)), keyOf(w1 >> 8)};
        const int16_t found[4] = {cache[keys[0]], cache[keys[1]], cache[keys[2]], cache[keys[3]]};
        if ((found[0] | found[1] | found[2] | found[3]) >= 0) {
          const uint32_t packed = uint32_t(found[0]) | uint32_t(found[1]) << 8 |
                                  uint32_t(found[2]) << 16 | uint32_t(found[3]) << 24;
          std::memcpy(out + c, &packed, 4);
          continue;
        }
        for (int k = 0; k < 4; ++k) out[c + k] = indexFor(keys[k], p + 3 * k);
      }
      for (; c < last; ++c, p += 3) out[c] = indexFor(keyOfWord(p), p);
      out[last] = indexFor((p[2] >> 3) * 1024u + (p[1] >> 3) * 32u + (p[0] >> 3), p);
    }
    std::free(cache);
    std::free(rows);
    return kImageOk;
  }

  const bool dither = mode == kReduceDither;
  Colour* current = rows + 1;
  Colour* next = rows + rowColours + 1;
  readRow(source, source->startY, area.columns, lut, current);
  for (uint32_t r = 0; r < area.rows; ++r) {
    if (dither && r + 1 < area.rows) {
      readRow(source, source->startY + r + 1, area.columns, lut, next);
    }
    uint8_t* out = targetRow(r);
    for (uint32_t c = 0; c < area.columns; ++c) {
      const Colour& colour = current[c];
      const uint8_t index = indexOf(colour);
      out[c] = index;
      if (!dither) continue;
      const RgbQuad& chosen = target->palette[index];
      const int32_t errors[3] = {colour.red - chosen.rgbRed, colour.green - chosen.rgbGreen,
                                 colour.blue - chosen.rgbBlue};
      const bool hasRight = c + 1 < area.columns;
      const bool hasLeft = c > 0;
      const bool hasBelow = r + 1 < area.rows;
      int32_t Colour::*channels[3] = {&Colour::red, &Colour::green, &Colour::blue};
      for (int k = 0; k < 3; ++k) {
        const int32_t e = errors[k];
        int32_t Colour::*ch = channels[k];
        if (hasRight) current[c + 1].*ch = clampByte(current[c + 1].*ch + ((7 * e) >> 4));
        if (!hasBelow) continue;
        if (hasLeft) next[c - 1].*ch = clampByte(next[c - 1].*ch + ((3 * e) >> 4));
        next[c].*ch = clampByte(next[c].*ch + ((5 * e) >> 4));
        if (hasRight) next[c + 1].*ch = clampByte(next[c + 1].*ch + (e >> 4));
      }
    }
    if (r + 1 < area.rows) {
      if (dither) {
        std::swap(current, next);
      } else {
        readRow(source, source->startY + r + 1, area.columns, lut, current);
      }
    }
  }
  std::free(cache);
  std::free(rows);
  return kImageOk;
}
