#pragma once
// The small platform file layer under the codecs: file_io_win.cpp uses the Win32 file calls
// (CreateFileA, ReadFile, WriteFile, SetFilePointer, CloseHandle, DeleteFileA,
// GetTempPathA), file_io_posix.cpp the POSIX ones. Names are narrow strings passed through
// unchanged (GBK bytes on Windows, bytes on POSIX). Offsets and sizes are 32-bit: no file
// the library reads or writes comes near 4 GiB.

#include <cstdint>
#include <string>

// A file descriptor or a Win32 HANDLE; kNoFile (-1, INVALID_HANDLE_VALUE) when none.
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

// Opens for writing without sharing, creating the file or truncating an existing one.
FileHandle fileCreate(const char* name);
// Creates a new temporary file for writing in tempFolder(), exclusively and never through a
// link planted under its name: on POSIX under a unique name made from baseName
// ("Scrivel.tmp" gives "Scrivel-XXXXXX.tmp", mkstemps); on Windows as baseName itself in the
// user's own temporary folder, an old file of that name deleted and the file created anew
// (CREATE_NEW). *path receives the file's path, or on failure the name tried.
FileHandle fileCreateTemp(const char* baseName, std::string* path);
// Opens an existing file for reading, others may read too.
FileHandle fileOpenRead(const char* name);
// Bytes transferred; fewer than `size` means the write or read failed or the file ended.
uint32_t fileWrite(FileHandle file, const void* data, uint32_t size);
uint32_t fileRead(FileHandle file, void* data, uint32_t size);
// Moves to `offset` bytes from the start.
bool fileSeek(FileHandle file, uint32_t offset);
// Size of an open file; false when it cannot be told or is 4 GiB or more.
bool fileSize(FileHandle file, uint32_t* size);
void fileClose(FileHandle file);
bool fileDelete(const char* name);
// The user's temporary folder, ending with a separator: GetTempPathA on Windows, $TMPDIR or
// /tmp elsewhere.
std::string tempFolder();
