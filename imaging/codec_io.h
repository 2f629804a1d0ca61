#pragma once
// The frame every codec of the library shares: a lock per codec family, and the CodecIo
// slots through which a codec reads or writes its file.
//
// A writer is, in this order:
//
//   int32_t saveXxx(const char* fileName, ImageDesc* image, ...) {
//     if (option out of range) return kImageBadOption;      // or the codec's own code
//     int32_t rc = checkImage(image, kXxxDepths);            // validate
//     if (rc != kImageOk) return rc;
//     CodecLock lock(Codec::kXxxWriter);                     // serialise the module state
//     if (codecCreate(&xxxIo, fileName) != kImageOk) return kImageCannotCreate;  // -10
//     rc = writeXxx(image);                                  // codecWrite(&xxxIo, ...) only
//     return codecFinish(&xxxIo, fileName, rc);              // close; delete on failure
//   }
//
// where xxxIo is the codec's own module-wide CodecIo. codecWrite returns kImageWriteFailed
// (-3) on a short write; stop at the first one and hand it to codecFinish. The reader binds
// with codecOpen (-4 when the file cannot be opened) and ends with codecClose.

#include <cstdint>

#include "imaging/file_io.h"

// Codec families; each has one lock, created on first use and alive until program exit.
enum class Codec { kBmpReader, kGifWriter, kReduce, kJpegWriter, kPngWriter, kTiffWriter };

// Holds a codec family's lock for its lifetime. Never hold two at once.
class CodecLock {
 public:
  explicit CodecLock(Codec codec);
  ~CodecLock();
  CodecLock(const CodecLock&) = delete;
  CodecLock& operator=(const CodecLock&) = delete;

 private:
  Codec codec_;
};

// The three operation slots of a codec (write or read, seek, close) and what they are bound
// to. codecCreate and codecOpen bind them to the platform file layer; a test may bind them
// to its own functions (for example a sink that stops accepting bytes) and keep `file`.
struct CodecIo {
  uint32_t (*write)(CodecIo* io, const void* data, uint32_t size);  // bytes written
  uint32_t (*read)(CodecIo* io, void* data, uint32_t size);         // bytes read
  bool (*seek)(CodecIo* io, uint32_t offset);                       // from the start
  void (*close)(CodecIo* io);
  FileHandle file;
  void* context;  // free for slots bound by someone else
};

// Creates (or truncates) the file for writing and binds the write slots: 0 or -10.
int32_t codecCreate(CodecIo* io, const char* fileName);
// Opens an existing file for reading and binds the read slots: 0 or -4.
int32_t codecOpen(CodecIo* io, const char* fileName);
// Writes all `size` bytes: 0, or -3 when fewer were written.
int32_t codecWrite(CodecIo* io, const void* data, uint32_t size);
// Reads up to `size` bytes and returns how many arrived (fewer at the end of the file).
uint32_t codecRead(CodecIo* io, void* data, uint32_t size);
// Moves to `offset` from the start: 0, or -3 when the slot fails.
int32_t codecSeek(CodecIo* io, uint32_t offset);
// Closes through the slot and unbinds; harmless on an unbound CodecIo.
void codecClose(CodecIo* io);
// Ends a writer: closes, deletes `fileName` when `result` is a failure (no partial file
// stays behind), and returns `result`.
int32_t codecFinish(CodecIo* io, const char* fileName, int32_t result);
