#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "lister/base/temp_file.h"

bool TempFile::Create() {
  char folder[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length == 0 || length > sizeof folder) return false;
  char name[MAX_PATH];
  // Creates the file under a new name (CREATE_NEW inside), so nothing else is opened.
  if (GetTempFileNameA(folder, "fl", 0, name) == 0) return false;
  path_ = name;
  // Opened again as that very file: a link put in its place meanwhile is not followed.
  HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return false;
  }
  file_ = _fdopen(descriptor, "w+b");
  if (!file_) {
    _close(descriptor);
    return false;
  }
  // Reports are written in many small pieces.
  std::setvbuf(file_, nullptr, _IOFBF, 64 * 1024);
  return true;
}
