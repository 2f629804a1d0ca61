#pragma once
// Run-length and mode codes of ITU-T T.4, as the Group 4 (T.6) coder uses them.

#include <cstdint>

#include "imaging/tiff_output.h"

namespace g4 {

struct Code {
  uint16_t bits;  // right-aligned
  uint8_t length;
};

// Terminating codes for runs 0..63 and make-up codes for 64, 128, ... 2560 (index run / 64).
extern const Code kWhiteTerminating[64];
extern const Code kBlackTerminating[64];
extern const Code kWhiteMakeUp[41];  // index 0 unused
extern const Code kBlackMakeUp[41];  // index 0 unused

constexpr uint32_t kMaxMakeUp = 2560;

// Writes one run: as many 2560 make-up codes as needed, then a make-up code for the
// remaining multiple of 64 if any, then the terminating code of the rest.
void PutRun(tiff::Output& out, uint32_t run, bool white);

}  // namespace g4
