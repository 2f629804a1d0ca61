/*
 * Implements file_io.h over POSIX descriptors, which FileHandle holds as integers. Opens, reads
 * and writes retry when a signal interrupts them (EINTR), and descriptors are made close-on-exec
 * so child processes do not inherit them.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "imaging/file_io.h"

FileHandle fileCreate(const char* name) {
  int fd;
  do {
    // The process umask narrows mode 0666, and O_TRUNC empties an existing file.
    fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

FileHandle fileCreateTemp(const char* baseName, std::string* path) {
  const std::string base(baseName);
  // For "Scrivel.tmp" the suffix is ".tmp" (length 4), which stays after the six X. A name with no
  // dot gets an empty suffix and is used whole, because substr(0, npos) takes everything.
  const size_t dot = base.rfind('.');
  const std::string suffix = dot == std::string::npos ? "" : base.substr(dot);
  *path = tempFolder() + base.substr(0, dot) + "-XXXXXX" + suffix;
  // mkstemps opens with O_CREAT | O_EXCL, which never follows a link.
  const std::string pattern = *path;
  // mkstemps rewrites the X inside the path's own buffer, so on failure the pattern is put back
  // and the caller sees the name that was tried.
  const int fd = ::mkstemps(path->data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    *path = pattern;
    return kNoFile;
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

FileHandle fileOpenRead(const char* name) {
  int fd;
  do {
    fd = ::open(name, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kNoFile;
  struct stat st;
  // A folder opens for reading on POSIX but not through CreateFileA: refuse it the same way.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

uint32_t fileWrite(FileHandle file, const void* data, uint32_t size) {
  const char* p = static_cast<const char*>(data);
  uint32_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(static_cast<int>(file), p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write would repeat forever, so it ends the loop like an error and the short
    // count is returned.
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

uint32_t fileRead(FileHandle file, void* data, uint32_t size) {
  char* p = static_cast<char*>(data);
  uint32_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(static_cast<int>(file), p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // read returns 0 at end of file.
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

bool fileSeek(FileHandle file, uint32_t offset) {
  // lseek returns the new offset or -1, so comparing with the offset also catches failure.
  return ::lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) ==
         static_cast<off_t>(offset);
}

bool fileSize(FileHandle file, uint32_t* size) {
  struct stat st;
  if (::fstat(static_cast<int>(file), &st) != 0 || st.st_size < 0 ||
      static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
    return false;
  }
  *size = static_cast<uint32_t>(st.st_size);
  return true;
}

void fileClose(FileHandle file) {
  if (file != kNoFile) ::close(static_cast<int>(file));
}

bool fileDelete(const char* name) {
  return ::unlink(name) == 0;
}

std::string tempFolder() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, and the trailing slash lets callers append a file name
  // directly.
  std::string folder = dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}
