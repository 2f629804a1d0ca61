#include <windows.h>

#include "lister/base/temp_file.h"

bool TempFile::Create() {
  char folder[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length > sizeof folder) return false;
  char name[MAX_PATH];
  if (GetTempFileNameA(folder, "fl", 0, name) == 0) return false;
  path_ = name;
  file_ = std::fopen(name, "w+b");
  // Reports are written in many small pieces.
  if (file_) std::setvbuf(file_, nullptr, _IOFBF, 64 * 1024);
  return file_ != nullptr;
}
