/*
 * Releases a TempFile: the stream closes first, then the path is removed.
 */
#include "lister/base/temp_file.h"

TempFile::~TempFile() {
  Close();
  if (!path_.empty()) std::remove(path_.c_str());
}

void TempFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}
