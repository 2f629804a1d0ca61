// Writes, in this order: SOI; APP0 "JFIF" 1.01 with the resolution; DQT for table 0 (and
// table 1 for colour), 8-bit entries or 16-bit when an entry exceeds 255; SOF0 (FF C0), or
// SOF1 (FF C1) when a table is 16-bit; DHT for DC 0, AC 0 (and DC 1, AC 1); SOS; the
// entropy-coded MCUs without restart markers; EOI. A 16 x 16 colour picture, for example,
// is one MCU of four Y blocks, one Cb and one Cr block. Limits: 8-bit samples only, at most
// 65535 x 65535 pixels (the frame header's 16-bit fields); mode 2 holds the quantised
// coefficients of the whole picture (128 bytes per block) in memory.
#include "imaging/jpeg_encoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "imaging/jpeg_fdct.h"
#include "imaging/jpeg_huffman.h"
#include "imaging/jpeg_tables.h"

namespace jpeg {
namespace {

// Output is gathered in a buffer of this size and handed to the sink when it is full and
// at the end of the file.
constexpr size_t kOutBufferSize = 65520;
constexpr uint32_t kMaxDimension = 65535;
constexpr int kMaxBlocksPerMcu = 6;

constexpr uint8_t kSoi = 0xD8, kEoi = 0xD9, kApp0 = 0xE0, kDqt = 0xDB, kSof0 = 0xC0, kSof1 = 0xC1,
                  kDht = 0xC4, kSos = 0xDA;

// Buffered output: marker bytes and the entropy-coded bit stream (most significant bit
// first, a zero byte stuffed after every FF).
class Output {
 public:
  Output(ByteSink& sink, uint8_t* buffer) : sink_(sink), buf_(buffer) {}

  bool failed() const { return failed_; }

  void Byte(uint8_t b) {
    if (used_ == kOutBufferSize) Flush();
    buf_[used_++] = b;
  }
  void Word(uint32_t w) {
    Byte(static_cast<uint8_t>(w >> 8));
    Byte(static_cast<uint8_t>(w));
  }
  void Marker(uint8_t code) {
    Byte(0xFF);
    Byte(code);
  }

  void Flush() {
    if (used_ > 0 && !failed_ && !sink_.Write(buf_, used_)) failed_ = true;
    used_ = 0;
  }

  // n <= 16 bits, right-aligned in `bits`, no bits above n.
  void PutBits(uint32_t bits, int n) {
    acc_ = (acc_ << n) | bits;
    count_ += n;
    if (count_ >= 32) Drain32();
  }

  // Fills the last byte with one-bits and writes out everything pending.
  void FinishBits() {
    if (count_ % 8 != 0) {
      const int pad = 8 - count_ % 8;
      acc_ = (acc_ << pad) | ((1u << pad) - 1);
      count_ += pad;
    }
    while (count_ >= 8) {
      count_ -= 8;
      StuffedByte(static_cast<uint8_t>(acc_ >> count_));
    }
    acc_ = 0;
  }

 private:
  void StuffedByte(uint8_t b) {
    Byte(b);
    if (b == 0xFF) Byte(0);
  }

  void Drain32() {
    count_ -= 32;
    const uint32_t word = static_cast<uint32_t>(acc_ >> count_);
    // Fast path: no FF byte in the word and room for it in the buffer.
    const uint32_t ff = ~word;
    const bool hasFF = ((ff - 0x01010101u) & ~ff & 0x80808080u) != 0;
    if (!hasFF && used_ + 4 <= kOutBufferSize) {
      buf_[used_] = static_cast<uint8_t>(word >> 24);
      buf_[used_ + 1] = static_cast<uint8_t>(word >> 16);
      buf_[used_ + 2] = static_cast<uint8_t>(word >> 8);
      buf_[used_ + 3] = static_cast<uint8_t>(word);
      used_ += 4;
    } else {
      for (int shift = 24; shift >= 0; shift -= 8) StuffedByte(static_cast<uint8_t>(word >> shift));
    }
    acc_ &= (uint64_t{1} << count_) - 1;
  }

  ByteSink& sink_;
  uint8_t* buf_;
  size_t used_ = 0;
  bool failed_ = false;
  uint64_t acc_ = 0;
  int count_ = 0;
};

inline int Category(int v) {
  const unsigned mag = static_cast<unsigned>(v < 0 ? -v : v);
  return mag == 0 ? 0 : 32 - __builtin_clz(mag);
}

// The low `cat` bits that follow a category: the value itself, or value - 1 when negative.
inline uint32_t ValueBits(int v, int cat) {
  return static_cast<uint32_t>(v < 0 ? v - 1 : v) & ((1u << cat) - 1);
}

// Walks one block of quantised coefficients (zig-zag order) in coding order: the DC
// difference, then run/size symbols with ZRL for every full run of 16 zeros and EOB after
// the last non-zero coefficient. `out` either counts symbols or writes codes.
template <class Out>
inline void CodeBlock(const int16_t* zz, int& prevDc, Out& out) {
  const int diff = zz[0] - prevDc;
  prevDc = zz[0];
  int cat = Category(diff);
  out.Dc(cat);
  if (cat) out.Bits(ValueBits(diff, cat), cat);

  int last = 63;
  while (last > 0 && zz[last] == 0) --last;
  int run = 0;
  for (int k = 1; k <= last; ++k) {
    const int v = zz[k];
    if (v == 0) {
      ++run;
      continue;
    }
    while (run >= 16) {
      out.Ac(0xF0);
      run -= 16;
    }
    cat = Category(v);
    out.Ac((run << 4) | cat);
    out.Bits(ValueBits(v, cat), cat);
    run = 0;
  }
  if (last < 63) out.Ac(0x00);
}

struct SymbolCounter {
  HuffCounts* dc;
  HuffCounts* ac;
  void Dc(int sym) { ++dc->freq[sym]; }
  void Ac(int sym) { ++ac->freq[sym]; }
  void Bits(uint32_t, int) {}
};

struct SymbolWriter {
  Output* out;
  const HuffCode* dc;
  const HuffCode* ac;
  void Dc(int sym) { out->PutBits(dc->code[sym], dc->size[sym]); }
  void Ac(int sym) { out->PutBits(ac->code[sym], ac->size[sym]); }
  void Bits(uint32_t bits, int n) { out->PutBits(bits, n); }
};

class Encoder {
 public:
  Encoder(const EncodeParams& p, RowSource& source, Output& out)
      : p_(p), source_(source), out_(out) {
    components_ = p.colour ? 3 : 1;
    mcuSize_ = p.colour ? 16 : 8;
    blocksPerMcu_ = p.colour ? 6 : 1;
    mcusX_ = (p.width + mcuSize_ - 1) / mcuSize_;
    mcusY_ = (p.height + mcuSize_ - 1) / mcuSize_;
    paddedWidth_ = mcusX_ * mcuSize_;
    mode_ = p.mode == kModeOptimisedTables ? kModeOptimisedTables : kModeStandardTables;
  }

  Status Run();

 private:
  bool Allocate();
  void WriteHeaders();
  void WriteQuantTable(int id);
  void WriteFrameHeader();
  void WriteHuffTable(int tableClass, int id, const HuffTable& table);
  void WriteScanHeader();
  void TransformMcuRow(uint32_t mcuRow, int16_t* coefs);
  void TransformBlock(const uint8_t* plane, size_t stride, const Quantiser& q, int16_t* zz);
  void DownsampleBlock(const uint8_t* plane, size_t stride, const Quantiser& q, int16_t* zz);
  template <class Out>
  void CodeMcuRows(const int16_t* coefs, uint32_t mcuRows, Out* perBlock[kMaxBlocksPerMcu]);

  const EncodeParams& p_;
  RowSource& source_;
  Output& out_;
  int components_, mcuSize_, blocksPerMcu_, mode_;
  uint32_t mcusX_, mcusY_, paddedWidth_;

  QuantTable quant_[2];
  Quantiser quantiser_[2];
  HuffTable dcTable_[2], acTable_[2];
  HuffCode dcCode_[2], acCode_[2];
  int prevDc_[3] = {0, 0, 0};

  std::unique_ptr<uint8_t[]> band_;    // mcuSize rows of paddedWidth pixels (RGB or grey)
  std::unique_ptr<uint8_t[]> planes_;  // colour: Y, Cb, Cr planes of mcuSize rows each
  std::unique_ptr<int16_t[]> coefs_;   // quantised blocks in MCU order
  size_t coefBlocks_ = 0;
};

bool Encoder::Allocate() {
  const size_t channels = p_.colour ? 3 : 1;
  const size_t bandBytes = static_cast<size_t>(paddedWidth_) * mcuSize_ * channels;
  band_.reset(new (std::nothrow) uint8_t[bandBytes]);
  if (!band_) return false;
  if (p_.colour) {
    planes_.reset(new (std::nothrow) uint8_t[bandBytes]);
    if (!planes_) return false;
  }
  // Mode 2 keeps every MCU row; mode 0 one MCU row at a time. The block count is computed in
  // 64 bits so that a huge picture fails cleanly on a 32-bit system.
  const uint64_t rows = mode_ == kModeOptimisedTables ? mcusY_ : 1;
  const uint64_t blocks = uint64_t{mcusX_} * rows * static_cast<uint64_t>(blocksPerMcu_);
  if (blocks > SIZE_MAX / (kBlockSize * sizeof(int16_t))) return false;
  coefBlocks_ = static_cast<size_t>(blocks);
  coefs_.reset(new (std::nothrow) int16_t[coefBlocks_ * kBlockSize]);
  return coefs_ != nullptr;
}

void Encoder::WriteQuantTable(int id) {
  const QuantTable& t = quant_[id];
  out_.Marker(kDqt);
  out_.Word(t.sixteenBit ? 2 + 1 + 128 : 2 + 1 + 64);
  out_.Byte(static_cast<uint8_t>((t.sixteenBit ? 1 : 0) << 4 | id));
  for (int k = 0; k < kBlockSize; ++k) {
    const uint16_t v = t.written[kZigzagToNatural[k]];
    if (t.sixteenBit) {
      out_.Word(v);
    } else {
      out_.Byte(static_cast<uint8_t>(v));
    }
  }
}

void Encoder::WriteFrameHeader() {
  const bool extended = quant_[0].sixteenBit || (components_ == 3 && quant_[1].sixteenBit);
  out_.Marker(extended ? kSof1 : kSof0);
  out_.Word(8 + 3 * components_);
  out_.Byte(8);
  out_.Word(p_.height);
  out_.Word(p_.width);
  out_.Byte(static_cast<uint8_t>(components_));
  for (int c = 0; c < components_; ++c) {
    const bool luma = c == 0;
    const int sampling = (luma && components_ == 3) ? 2 : 1;
    out_.Byte(static_cast<uint8_t>(c + 1));
    out_.Byte(static_cast<uint8_t>(sampling << 4 | sampling));
    out_.Byte(luma ? 0 : 1);
  }
}

void Encoder::WriteHuffTable(int tableClass, int id, const HuffTable& table) {
  out_.Marker(kDht);
  out_.Word(19 + table.count);
  out_.Byte(static_cast<uint8_t>(tableClass << 4 | id));
  for (int l = 1; l <= 16; ++l) out_.Byte(table.bits[l]);
  for (int i = 0; i < table.count; ++i) out_.Byte(table.values[i]);
}

void Encoder::WriteScanHeader() {
  out_.Marker(kSos);
  out_.Word(6 + 2 * components_);
  out_.Byte(static_cast<uint8_t>(components_));
  for (int c = 0; c < components_; ++c) {
    const int table = c == 0 ? 0 : 1;
    out_.Byte(static_cast<uint8_t>(c + 1));
    out_.Byte(static_cast<uint8_t>(table << 4 | table));
  }
  out_.Byte(0);   // Ss
  out_.Byte(63);  // Se
  out_.Byte(0);   // Ah, Al
}

void Encoder::WriteHeaders() {
  out_.Marker(kSoi);
  out_.Marker(kApp0);
  out_.Word(16);
  for (char c : {'J', 'F', 'I', 'F', '\0'}) out_.Byte(static_cast<uint8_t>(c));
  out_.Byte(1);  // version 1.01
  out_.Byte(1);
  if (p_.xDpi > 0) {
    // Densities are 16-bit; a missing vertical resolution takes the horizontal one.
    const uint32_t x = static_cast<uint32_t>(std::min(p_.xDpi, 65535));
    const uint32_t y = p_.yDpi > 0 ? static_cast<uint32_t>(std::min(p_.yDpi, 65535)) : x;
    out_.Byte(1);  // dots per inch
    out_.Word(x);
    out_.Word(y);
  } else {
    out_.Byte(0);  // aspect ratio only
    out_.Word(1);
    out_.Word(1);
  }
  out_.Byte(0);  // no thumbnail
  out_.Byte(0);
  WriteQuantTable(0);
  if (components_ == 3) WriteQuantTable(1);
  WriteFrameHeader();
}

void Encoder::TransformBlock(const uint8_t* plane, size_t stride, const Quantiser& q, int16_t* zz) {
  int32_t block[kBlockSize];
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) block[r * 8 + c] = plane[r * stride + c] - 128;
  }
  ForwardDct(block);
  Quantise(block, q, zz);
}

// Each sample is the mean of a 2 x 2 group with a bias of 1, 2, 1, 2 ... along the row,
// so that rounding does not drift in one direction.
void Encoder::DownsampleBlock(const uint8_t* plane, size_t stride, const Quantiser& q,
                              int16_t* zz) {
  int32_t block[kBlockSize];
  for (int r = 0; r < 8; ++r) {
    const uint8_t* a = plane + 2 * r * stride;
    const uint8_t* b = a + stride;
    for (int c = 0; c < 8; ++c) {
      const int sum = a[2 * c] + a[2 * c + 1] + b[2 * c] + b[2 * c + 1] + 1 + (c & 1);
      block[r * 8 + c] = (sum >> 2) - 128;
    }
  }
  ForwardDct(block);
  Quantise(block, q, zz);
}

void Encoder::TransformMcuRow(uint32_t mcuRow, int16_t* coefs) {
  const size_t channels = p_.colour ? 3 : 1;
  const size_t bandStride = paddedWidth_ * channels;
  const size_t realBytes = p_.width * channels;
  const uint32_t top = mcuRow * mcuSize_;
  for (int r = 0; r < mcuSize_; ++r) {
    uint8_t* row = band_.get() + r * bandStride;
    if (top + r < p_.height) {
      source_.ReadRow(top + r, row);
      // Repeat the last real pixel to the right edge of the MCU.
      for (size_t i = realBytes; i < bandStride; ++i) row[i] = row[i - channels];
    } else {
      // Repeat the last real row downwards.
      std::memcpy(row, row - bandStride, bandStride);
    }
  }

  if (!p_.colour) {
    for (uint32_t m = 0; m < mcusX_; ++m) {
      TransformBlock(band_.get() + m * 8, bandStride, quantiser_[0], coefs + m * kBlockSize);
    }
    return;
  }

  const size_t planeStride = paddedWidth_;
  const size_t planeSize = planeStride * mcuSize_;
  uint8_t* yPlane = planes_.get();
  uint8_t* cbPlane = yPlane + planeSize;
  uint8_t* crPlane = cbPlane + planeSize;
  const uint8_t* rgb = band_.get();
  for (size_t i = 0; i < planeSize; ++i, rgb += 3) {
    const int32_t r = rgb[0], g = rgb[1], b = rgb[2];
    yPlane[i] = static_cast<uint8_t>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
    cbPlane[i] = static_cast<uint8_t>((32768 * b - 11059 * r - 21709 * g + 8421375) >> 16);
    crPlane[i] = static_cast<uint8_t>((32768 * r - 27439 * g - 5329 * b + 8421375) >> 16);
  }
  for (uint32_t m = 0; m < mcusX_; ++m) {
    int16_t* zz = coefs + static_cast<size_t>(m) * 6 * kBlockSize;
    const size_t x = static_cast<size_t>(m) * 16;
    TransformBlock(yPlane + x, planeStride, quantiser_[0], zz);
    TransformBlock(yPlane + x + 8, planeStride, quantiser_[0], zz + kBlockSize);
    TransformBlock(yPlane + 8 * planeStride + x, planeStride, quantiser_[0], zz + 2 * kBlockSize);
    TransformBlock(yPlane + 8 * planeStride + x + 8, planeStride, quantiser_[0],
                   zz + 3 * kBlockSize);
    DownsampleBlock(cbPlane + x, planeStride, quantiser_[1], zz + 4 * kBlockSize);
    DownsampleBlock(crPlane + x, planeStride, quantiser_[1], zz + 5 * kBlockSize);
  }
}

// Codes `mcuRows` MCU rows of stored blocks; perBlock[i] codes the i-th block of an MCU.
template <class Out>
void Encoder::CodeMcuRows(const int16_t* coefs, uint32_t mcuRows, Out* perBlock[kMaxBlocksPerMcu]) {
  static const int kComponentOfBlock[kMaxBlocksPerMcu] = {0, 0, 0, 0, 1, 2};
  const size_t mcus = static_cast<size_t>(mcusX_) * mcuRows;
  for (size_t m = 0; m < mcus; ++m) {
    for (int b = 0; b < blocksPerMcu_; ++b) {
      CodeBlock(coefs, prevDc_[kComponentOfBlock[b]], *perBlock[b]);
      coefs += kBlockSize;
    }
  }
}

Status Encoder::Run() {
  if (!Allocate()) return Status::kNoMemory;
  for (int t = 0; t < components_ && t < 2; ++t) {
    BuildQuantTable(t, p_.quality, &quant_[t]);
    PrepareQuantiser(quant_[t], &quantiser_[t]);
  }
  WriteHeaders();
  const int tables = components_ == 3 ? 2 : 1;
  const size_t mcuRowValues = static_cast<size_t>(mcusX_) * blocksPerMcu_ * kBlockSize;

  if (mode_ == kModeOptimisedTables) {
    for (uint32_t row = 0; row < mcusY_; ++row) {
      TransformMcuRow(row, coefs_.get() + row * mcuRowValues);
    }
    HuffCounts dcCounts[2] = {}, acCounts[2] = {};
    SymbolCounter counters[2] = {{&dcCounts[0], &acCounts[0]}, {&dcCounts[1], &acCounts[1]}};
    SymbolCounter* perBlock[kMaxBlocksPerMcu] = {&counters[0], &counters[0], &counters[0],
                                                 &counters[0], &counters[1], &counters[1]};
    CodeMcuRows(coefs_.get(), mcusY_, perBlock);
    for (int t = 0; t < tables; ++t) {
      BuildOptimalTable(dcCounts[t], &dcTable_[t]);
      BuildOptimalTable(acCounts[t], &acTable_[t]);
    }
  } else {
    for (int t = 0; t < tables; ++t) {
      dcTable_[t] = kStdDc[t];
      acTable_[t] = kStdAc[t];
    }
  }

  for (int t = 0; t < tables; ++t) {
    WriteHuffTable(0, t, dcTable_[t]);
    WriteHuffTable(1, t, acTable_[t]);
    DeriveCodes(dcTable_[t], &dcCode_[t]);
    DeriveCodes(acTable_[t], &acCode_[t]);
  }
  WriteScanHeader();

  SymbolWriter writers[2] = {{&out_, &dcCode_[0], &acCode_[0]}, {&out_, &dcCode_[1], &acCode_[1]}};
  SymbolWriter* perBlock[kMaxBlocksPerMcu] = {&writers[0], &writers[0], &writers[0],
                                              &writers[0], &writers[1], &writers[1]};
  prevDc_[0] = prevDc_[1] = prevDc_[2] = 0;
  if (mode_ == kModeOptimisedTables) {
    CodeMcuRows(coefs_.get(), mcusY_, perBlock);
  } else {
    for (uint32_t row = 0; row < mcusY_ && !out_.failed(); ++row) {
      TransformMcuRow(row, coefs_.get());
      CodeMcuRows(coefs_.get(), 1, perBlock);
    }
  }
  out_.FinishBits();
  out_.Marker(kEoi);
  out_.Flush();
  return out_.failed() ? Status::kWriteFailed : Status::kOk;
}

}  // namespace

Status Encode(const EncodeParams& params, RowSource& source, ByteSink& sink) {
  if (params.width == 0 || params.height == 0 || params.width > kMaxDimension ||
      params.height > kMaxDimension) {
    return Status::kBadArgument;
  }
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kOutBufferSize]);
  if (!buffer) return Status::kNoMemory;
  Output out(sink, buffer.get());
  Encoder encoder(params, source, out);
  return encoder.Run();
}

}  // namespace jpeg
