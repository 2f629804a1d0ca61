#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "lister/tree/folder_reader.h"

const char FolderReader::kSeparator = '/';

bool FolderReader::NamesUtf8() {
  // The environment's locale, read once; the program itself keeps the "C" locale.
  static const bool utf8 = [] {
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    const char* codeset = nl_langinfo_l(CODESET, locale);
    bool found = strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
    freelocale(locale);
    return found;
  }();
  return utf8;
}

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
  if (state_->folder != nullptr) return true;
  failure_ = errno == EACCES         ? "no access"
             : errno == ENAMETOOLONG ? "path too long"
                                     : "cannot be read";
  return false;
}

bool FolderReader::Next(FolderEntry* entry) {
  if (!state_->folder) return false;
  dirent* found = readdir(state_->folder);
  if (!found) return false;
  entry->name = found->d_name;
  // Links are never followed: a link to a folder is listed as a file (the link itself), so
  // that a link pointing upward cannot make the scan run in circles.
  entry->date.clear();
  entry->linkTarget.clear();
  int folder = dirfd(state_->folder);
  struct stat info;
  if (fstatat(folder, found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    entry->isFolder = found->d_type == DT_DIR;
    entry->size = 0;
    return true;
  }
  entry->isFolder = S_ISDIR(info.st_mode);
  entry->size = entry->isFolder ? 0 : static_cast<std::uint64_t>(info.st_size);
  struct tm local;
  char date[32];
  if (localtime_r(&info.st_mtime, &local) &&
      strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local) > 0) {
    entry->date = date;
  }
  if (S_ISLNK(info.st_mode)) {
    // A link's own size is the length of its target.
    std::string target(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 256, '\0');
    ssize_t length = readlinkat(folder, found->d_name, target.data(), target.size());
    if (length > 0) entry->linkTarget.assign(target.data(), static_cast<std::size_t>(length));
  }
  return true;
}

void FolderReader::Close() {
  if (state_->folder) closedir(state_->folder);
  state_->folder = nullptr;
}
