#pragma once
// CCITT Group 4 (ITU-T T.6) coder of one TIFF strip. Rows are packed bits, leftmost pixel in
// the most significant bit, 1 = white, 0 = black. Each row is coded against the row above
// it (an imaginary white row above the first row of the strip) with pass mode (0001),
// vertical mode (1, 011, 010, ... when a1 is within 3 of b1) or horizontal mode (001 and two
// runs of T.4 codes). Rows are neither byte-aligned nor separated by EOL codes; the strip
// ends with EOFB (000000000001 twice) and zero bits up to the next byte. An all-white row
// after the imaginary white row, for example, is the single bit 1 (V0).
// Limits: widths up to 65535 pixels (the image area's limit), held as 32-bit positions.

#include <cstdint>
#include <memory>

#include "imaging/tiff_output.h"

namespace g4 {

class StripCoder {
 public:
  // Allocates the change lists of two rows; false when memory is short.
  bool Allocate(uint32_t width);

  void BeginStrip(tiff::Output* out);
  void AddRow(const uint8_t* row);
  void EndStrip();

 private:
  tiff::Output* out_ = nullptr;
  uint32_t width_ = 0;
  // Positions where the colour changes, first to black, then to white, and so on; each
  // list ends with the width repeated so that look-ups past the last change stop there.
  std::unique_ptr<uint32_t[]> reference_;
  std::unique_ptr<uint32_t[]> coding_;
};

// Codes one row with the one-dimensional runs of TIFF compression 2 (CCITT modified Huffman):
// white and black runs alternate, starting with a white run (possibly of length 0), and the
// row ends on a byte boundary.
void CodeRowModifiedHuffman(const uint8_t* row, uint32_t width, tiff::Output& out);

}  // namespace g4
