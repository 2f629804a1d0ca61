/*
 * Keeps a mode inside the table's range; otherwise returns the first row from 16 colours up whose
 * depth equals the display's, else true colour.
 */
#include "capture/rules/display_mode.h"

#include "imaging/raw_capture.h"

int32_t ResolveColourMode(int32_t defaultMode, int32_t displayBits) {
  if (defaultMode >= kColorBlackWhite && defaultMode <= kColorTrue) return defaultMode;
  for (int32_t row = kColor16; row <= kColorTrue; ++row) {
    if (kColourModeTable[row].bitsPerPixel == displayBits) return row;
  }
  return kColorTrue;
}
