/*
 * Finds the colour seen most often on a crop rectangle's border and shrinks the rectangle past
 * every outer row and column made only of it. PictureColour turns a pixel of any depth into one
 * 24-bit colour; BorderBackground feeds the border into ColourCount to pick the background;
 * AutoTrim then scans rows inward from top and bottom, and then columns inward within the kept
 * rows.
 */
#include "capture/rules/auto_trim.h"

#include <unordered_map>
#include <vector>

namespace {

// Counts colours in the order they are first seen.
class ColourCount {
 public:
  // index_ maps each colour to its slot in colours_, so lookups stay fast while colours_ keeps
  // first-seen order for the tie rule in Most.
  void Add(uint32_t colour) {
    auto [slot, added] = index_.try_emplace(colour, colours_.size());
    if (added) {
      colours_.push_back({colour, 1});
    } else {
      ++colours_[slot->second].count;
    }
  }
  // The most frequent colour; the first seen among equals.
  uint32_t Most() const {
    // The strict greater-than keeps the earlier entry on a tie; colours_ must hold at least one
    // entry, which a non-empty crop always gives.
    const Entry* best = &colours_.front();
    for (const Entry& entry : colours_) {
      if (entry.count > best->count) best = &entry;
    }
    return best->colour;
  }

 private:
  struct Entry {
    uint32_t colour;
    uint32_t count;
  };
  std::vector<Entry> colours_;
  std::unordered_map<uint32_t, size_t> index_;
};

bool RowIsBackground(const CaptureDib& dib, int32_t y, int32_t left, int32_t right,
                     uint32_t background) {
  for (int32_t x = left; x < right; ++x) {
    if (PictureColour(dib, x, y) != background) return false;
  }
  return true;
}

bool ColumnIsBackground(const CaptureDib& dib, int32_t x, int32_t top, int32_t bottom,
                        uint32_t background) {
  for (int32_t y = top; y < bottom; ++y) {
    if (PictureColour(dib, x, y) != background) return false;
  }
  return true;
}

bool InsidePicture(const CaptureDib& dib, const CropRect& r) {
  if (!dib.header || !dib.pixels) return false;
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         r.right <= dib.header->biWidth && r.bottom <= dib.header->biHeight;
}

}  // namespace

uint32_t PictureColour(const CaptureDib& dib, int32_t x, int32_t y) {
  const BitmapInfoHeader& header = *dib.header;
  const uint32_t bits = header.biBitCount;
  // Rows are stored bottom-up, so picture row y is stored row biHeight - 1 - y.
  const uint8_t* row = dib.pixels + static_cast<size_t>(imageRowBytes(header.biWidth, bits)) *
                                        static_cast<size_t>(header.biHeight - 1 - y);
  if (bits == 24) {
    const uint8_t* p = row + static_cast<size_t>(x) * 3;
    // 24-bit pixels hold blue, green and red in that byte order.
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
  uint32_t index = 0;
  if (bits == 8) {
    index = row[x];
  } else if (bits == 4) {
    // Even x is the high nibble and odd x the low one: x = 5 reads the low nibble of byte 2.
    index = (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
  } else {
    // Any depth other than 24, 8 and 4 is read as one bit per pixel, with the leftmost pixel in
    // the byte's top bit.
    index = (row[x / 8] >> (7 - (x & 7))) & 1;
  }
  const RgbQuad& entry = captureDibPalette(&dib)[index];
  return static_cast<uint32_t>(entry.rgbRed) << 16 | static_cast<uint32_t>(entry.rgbGreen) << 8 |
         entry.rgbBlue;
}

uint32_t BorderBackground(const CaptureDib& dib, const CropRect& crop) {
  ColourCount count;
  for (int32_t x = crop.left; x < crop.right; ++x) count.Add(PictureColour(dib, x, crop.top));
  for (int32_t x = crop.left; x < crop.right; ++x) {
    count.Add(PictureColour(dib, x, crop.bottom - 1));
  }
  // Corners are counted with the rows only; a crop one row high has that row counted twice.
  for (int32_t y = crop.top + 1; y <= crop.bottom - 2; ++y) {
    count.Add(PictureColour(dib, crop.left, y));
  }
  for (int32_t y = crop.top + 1; y <= crop.bottom - 2; ++y) {
    count.Add(PictureColour(dib, crop.right - 1, y));
  }
  return count.Most();
}

CropRect AutoTrim(const CaptureDib& dib, CropRect crop) {
  if (!InsidePicture(dib, crop)) return crop;
  const uint32_t background = BorderBackground(dib, crop);
  int32_t top = crop.top;
  while (top < crop.bottom && RowIsBackground(dib, top, crop.left, crop.right, background)) ++top;
  if (top == crop.bottom) return crop;  // all background: nothing to trim against
  int32_t bottom = crop.bottom - 1;
  while (bottom > top && RowIsBackground(dib, bottom, crop.left, crop.right, background)) --bottom;
  int32_t left = crop.left;
  while (ColumnIsBackground(dib, left, top, bottom + 1, background)) ++left;
  int32_t right = crop.right - 1;
  while (right > left && ColumnIsBackground(dib, right, top, bottom + 1, background)) --right;
  // right and bottom were inclusive indices; adding one restores the exclusive edges.
  return {left, top, right + 1, bottom + 1};
}
