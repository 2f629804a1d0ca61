#include <io.h>

#include "lister/ftp/listing_file.h"

bool EmptyListingFile(std::FILE* file) {
  return std::fflush(file) == 0 && ::_chsize_s(_fileno(file), 0) == 0 &&
         std::fseek(file, 0, SEEK_SET) == 0;
}
