/*
 * Empties the listing file through the C runtime and measures the free bytes on the temporary
 * folder's disk.
 */
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "lister/ftp/listing_file.h"

bool EmptyListingFile(std::FILE* file) {
  return std::fflush(file) == 0 && ::_chsize_s(_fileno(file), 0) == 0 &&
         std::fseek(file, 0, SEEK_SET) == 0;
}

std::uint64_t ListingFileRoom(std::FILE*) {
  char folder[MAX_PATH + 1];
  DWORD length = ::GetTempPathA(sizeof folder, folder);
  ULARGE_INTEGER available;
  // A length above MAX_PATH is the buffer size GetTempPathA needed, not a path.
  if (length == 0 || length > MAX_PATH ||
      !::GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) {
    return UINT64_MAX;
  }
  return available.QuadPart;
}
