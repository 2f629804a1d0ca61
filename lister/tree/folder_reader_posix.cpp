#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "lister/tree/folder_reader.h"

const char FolderReader::kSeparator = '/';

struct FolderReader::State {
  DIR* folder = nullptr;
};

FolderReader::FolderReader() : state_(std::make_unique<State>()) {}

FolderReader::~FolderReader() {
  Close();
}

bool FolderReader::Open(const std::string& folderPath) {
  Close();
  state_->folder = opendir(folderPath.c_str());
  return state_->folder != nullptr;
}

bool FolderReader::Next(FolderEntry* entry) {
  if (!state_->folder) return false;
  dirent* found = readdir(state_->folder);
  if (!found) return false;
  entry->name = found->d_name;
  // Links are never followed: a link to a folder is listed as a file (the link itself), so
  // that a link pointing upward cannot make the scan run in circles.
  struct stat info;
  if (fstatat(dirfd(state_->folder), found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    entry->isFolder = S_ISDIR(info.st_mode);
    entry->size = entry->isFolder ? 0 : static_cast<std::uint64_t>(info.st_size);
  } else {
    entry->isFolder = found->d_type == DT_DIR;
    entry->size = 0;
  }
  return true;
}

void FolderReader::Close() {
  if (state_->folder) closedir(state_->folder);
  state_->folder = nullptr;
}
