/*
 * Binds codec file slots to the platform file layer and serialises each codec family through its
 * own mutex. A writer holds its CodecLock, binds with codecCreate, writes through codecWrite and
 * ends in codecFinish. A reader binds with codecOpen and uses codecRead. The wrappers test a slot
 * for null before calling it, so a CodecIo bound for writing refuses reads, and the reverse.
 */
#include "imaging/codec_io.h"

#include <mutex>

#include "imaging/image.h"

namespace {

// There is one mutex for each enumerator, and this count depends on kTiffWriter being the last
// one.
constexpr int kCodecCount = static_cast<int>(Codec::kTiffWriter) + 1;

std::mutex& codecMutex(Codec codec) {
  // A function-local static is built once, on first use, even when callers race.
  static std::mutex locks[kCodecCount];
  return locks[static_cast<int>(codec)];
}

uint32_t fileWriteSlot(CodecIo* io, const void* data, uint32_t size) {
  return fileWrite(io->file, data, size);
}
uint32_t fileReadSlot(CodecIo* io, void* data, uint32_t size) {
  return fileRead(io->file, data, size);
}
bool fileSeekSlot(CodecIo* io, uint32_t offset) {
  return fileSeek(io->file, offset);
}
void fileCloseSlot(CodecIo* io) {
  fileClose(io->file);
  io->file = kNoFile;
}

}  // namespace

CodecLock::CodecLock(Codec codec) : codec_(codec) {
  codecMutex(codec_).lock();
}
CodecLock::~CodecLock() {
  codecMutex(codec_).unlock();
}

int32_t codecCreate(CodecIo* io, const char* fileName) {
  *io = CodecIo{};
  // The handle is set after the reset because a zeroed handle need not equal kNoFile.
  io->file = kNoFile;
  if (fileName == nullptr) return kImageCannotCreate;
  const FileHandle file = fileCreate(fileName);
  if (file == kNoFile) return kImageCannotCreate;
  io->file = file;
  io->write = fileWriteSlot;
  io->seek = fileSeekSlot;
  io->close = fileCloseSlot;
  return kImageOk;
}

int32_t codecOpen(CodecIo* io, const char* fileName) {
  *io = CodecIo{};
  io->file = kNoFile;
  if (fileName == nullptr) return kImageCannotOpen;
  const FileHandle file = fileOpenRead(fileName);
  if (file == kNoFile) return kImageCannotOpen;
  io->file = file;
  io->read = fileReadSlot;
  io->seek = fileSeekSlot;
  io->close = fileCloseSlot;
  return kImageOk;
}

int32_t codecWrite(CodecIo* io, const void* data, uint32_t size) {
  if (size == 0) return kImageOk;
  if (io->write == nullptr) return kImageWriteFailed;
  return io->write(io, data, size) == size ? kImageOk : kImageWriteFailed;
}

uint32_t codecRead(CodecIo* io, void* data, uint32_t size) {
  if (size == 0 || io->read == nullptr) return 0;
  return io->read(io, data, size);
}

int32_t codecSeek(CodecIo* io, uint32_t offset) {
  if (io->seek == nullptr) return kImageWriteFailed;
  return io->seek(io, offset) ? kImageOk : kImageWriteFailed;
}

void codecClose(CodecIo* io) {
  if (io->close != nullptr) io->close(io);
  *io = CodecIo{};
  io->file = kNoFile;
}

int32_t codecFinish(CodecIo* io, const char* fileName, int32_t result) {
  codecClose(io);
  // The file is closed first, so its handle is released before the partial file is deleted.
  if (result != kImageOk && fileName != nullptr) fileDelete(fileName);
  return result;
}
