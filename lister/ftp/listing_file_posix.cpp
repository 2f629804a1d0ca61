/*
 * Empties the listing file and measures the free bytes on its own disk, through POSIX calls.
 */
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>

#include "lister/ftp/listing_file.h"

bool EmptyListingFile(std::FILE* file) {
  return std::fflush(file) == 0 && ::ftruncate(fileno(file), 0) == 0 &&
         std::fseek(file, 0, SEEK_SET) == 0;
}

std::uint64_t ListingFileRoom(std::FILE* file) {
  struct statvfs disk;
  if (::fstatvfs(fileno(file), &disk) != 0) return UINT64_MAX;
  // f_bavail counts the blocks free to unprivileged callers, each f_frsize bytes long.
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}
