/*
 * Creates the file with mkstemp under TMPDIR, or /tmp, and wraps its descriptor in a fully
 * buffered stdio stream.
 */
#include <stdlib.h>
#include <unistd.h>

#include "lister/base/temp_file.h"

bool TempFile::Create() {
  const char* folder = getenv("TMPDIR");
  std::string pattern = (folder && *folder) ? folder : "/tmp";
  if (pattern.back() != '/') pattern += '/';
  pattern += "flXXXXXX";
  int handle = mkstemp(pattern.data());
  if (handle < 0) return false;
  // Set before fdopen, so the destructor removes the file even when fdopen fails.
  path_ = pattern;
  file_ = fdopen(handle, "w+b");
  if (!file_) {
    close(handle);
    return false;
  }
  // Reports are written in many small pieces.
  setvbuf(file_, nullptr, _IOFBF, 64 * 1024);
  return true;
}
