#pragma once
// Huffman tables of the JPEG writer: building an optimal table from symbol counts (the
// procedure of the JPEG standard's annex K.2, code lengths limited to 16 bits) and turning a
// table in DHT form into the code of each symbol.

#include <cstdint>

#include "imaging/jpeg_tables.h"

namespace jpeg {

// Symbol counts of one table: 256 byte-valued symbols.
struct HuffCounts {
  uint32_t freq[256];
};

// Code and length of every symbol; length 0 means the symbol has no code.
struct HuffCode {
  uint16_t code[256];
  uint8_t size[256];
};

// Builds the table for the counts: one reserved symbol of count 1 keeps any code from
// consisting only of one-bits; the two least frequent entries are merged repeatedly (between
// equal counts the larger symbol first); lengths above 16 are shortened; the reserved
// symbol's code is dropped from the longest length; values are listed by code length, then
// by symbol value. Symbols with a count of 0 get no code.
void BuildOptimalTable(const HuffCounts& counts, HuffTable* out);

// Assigns the canonical codes of a table in DHT form (code lengths in increasing order,
// consecutive codes within a length).
void DeriveCodes(const HuffTable& table, HuffCode* out);

}  // namespace jpeg
