#include <windows.h>

#include <cstdio>

#include "lister/tree/folder_reader.h"

const char FolderReader::kSeparator = '\\';

bool FolderReader::NamesUtf8() {
  return false;
}

struct FolderReader::State {
  HANDLE search = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA found;
  // FindFirstFileA already returned the first entry; Next hands it out first.
  bool pending = false;
};

FolderReader::FolderReader() : state_(std::make_unique<State>()) {}

FolderReader::~FolderReader() {
  Close();
}

bool FolderReader::Open(const std::string& folderPath) {
  Close();
  std::string pattern = folderPath + "*.*";
  state_->search = FindFirstFileA(pattern.c_str(), &state_->found);
  state_->pending = state_->search != INVALID_HANDLE_VALUE;
  if (state_->pending) return true;
  DWORD error = GetLastError();
  // A drive's empty top folder has not even "." to find.
  failure_ = error == ERROR_FILE_NOT_FOUND                                       ? ""
             : error == ERROR_ACCESS_DENIED                                      ? "no access"
             : error == ERROR_FILENAME_EXCED_RANGE || pattern.size() >= MAX_PATH ? "path too long"
                                                                                 : "cannot be read";
  return false;
}

bool FolderReader::Next(FolderEntry* entry) {
  if (state_->search == INVALID_HANDLE_VALUE) return false;
  if (!state_->pending && !FindNextFileA(state_->search, &state_->found)) return false;
  state_->pending = false;
  const WIN32_FIND_DATAA& found = state_->found;
  entry->name = found.cFileName;
  // A junction or folder link is listed as a file and never entered, as links are on POSIX,
  // so that a link pointing upward cannot make the scan run in circles.
  entry->isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                    (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  entry->size = entry->isFolder
                    ? 0
                    : (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  return true;
}

void FolderReader::Close() {
  if (state_->search != INVALID_HANDLE_VALUE) FindClose(state_->search);
  state_->search = INVALID_HANDLE_VALUE;
  state_->pending = false;
}
