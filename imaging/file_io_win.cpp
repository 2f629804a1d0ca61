/*
 * Implements file_io.h over Win32 handles: each HANDLE is stored in the integer FileHandle, and
 * INVALID_HANDLE_VALUE maps to kNoFile. Reads loop until the request is filled or the file ends,
 * while each write is a single WriteFile call.
 */
#include <windows.h>

#include "imaging/file_io.h"

namespace {
HANDLE handleOf(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}
}  // namespace

FileHandle fileCreate(const char* name) {
  HANDLE h =
      CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(h);
}

// There is no unique part in the name, so every call with the same baseName uses the same path.
FileHandle fileCreateTemp(const char* baseName, std::string* path) {
  *path = tempFolder() + baseName;
  // DeleteFileA removes a link itself, never its target; CREATE_NEW then fails rather than
  // open anything that appeared under the name in between.
  DeleteFileA(path->c_str());
  HANDLE h = CreateFileA(path->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY, nullptr);
  return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(h);
}

FileHandle fileOpenRead(const char* name) {
  HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(h);
}

uint32_t fileWrite(FileHandle file, const void* data, uint32_t size) {
  DWORD written = 0;
  // A failed call reports 0 bytes, even if part of the data was written.
  if (!WriteFile(handleOf(file), data, size, &written, nullptr)) return 0;
  return written;
}

uint32_t fileRead(FileHandle file, void* data, uint32_t size) {
  char* p = static_cast<char*>(data);
  uint32_t done = 0;
  while (done < size) {
    DWORD got = 0;
    if (!ReadFile(handleOf(file), p + done, size - done, &got, nullptr) || got == 0) break;
    done += got;
  }
  return done;
}

bool fileSeek(FileHandle file, uint32_t offset) {
  LONG high = 0;
  // With a high part given, the distance is 64-bit, so offsets up to 4 GiB - 1 can be reached. A
  // low result equal to INVALID_SET_FILE_POINTER can be a real position, so only a set error
  // counts as failure.
  const DWORD low = SetFilePointer(handleOf(file), static_cast<LONG>(offset), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) && low == offset &&
         high == 0;
}

bool fileSize(FileHandle file, uint32_t* size) {
  DWORD high = 0;
  const DWORD low = GetFileSize(handleOf(file), &high);
  // INVALID_FILE_SIZE may likewise be a true size, and a nonzero high part means 4 GiB or more.
  if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0) return false;
  *size = low;
  return true;
}

void fileClose(FileHandle file) {
  if (file != kNoFile) CloseHandle(handleOf(file));
}

bool fileDelete(const char* name) {
  return DeleteFileA(name) != 0;
}

std::string tempFolder() {
  char path[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof(path), path);
  // GetTempPathA returns 0 on failure, or the needed size when the buffer is too small. Either
  // case falls back to the current folder.
  if (n == 0 || n > MAX_PATH) return std::string(".\\");
  std::string folder(path, n);
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}
