#pragma once
// Reads the entries of one local folder, one at a time, for the local scan. Twin sources:
// folder_reader_posix.cpp (opendir) and folder_reader_win.cpp (FindFirstFileA).

#include <cstdint>
#include <memory>
#include <string>

struct FolderEntry {
  std::string name;
  bool isFolder = false;
  std::uint64_t size = 0;
  // Last change as "2004-01-15 10:30" in local time; empty when unknown.
  std::string date;
  // Where a link points; empty for anything but a link.
  std::string linkTarget;
};

class FolderReader {
 public:
  // The character that ends every folder path the scan builds.
  static const char kSeparator;
  // Whether the file system's names are UTF-8: on Linux those of a UTF-8 locale (names are
  // in the locale's character set); on Windows never, its ANSI names being GBK.
  static bool NamesUtf8();

  FolderReader();
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // Opens folderPath (ending in kSeparator); false when it cannot be read.
  bool Open(const std::string& folderPath);
  // After a failed Open, why ("no access", "path too long", "cannot be read"); empty when
  // the folder simply holds nothing to read.
  const char* Failure() const { return failure_; }
  // The next entry, "." and ".." included; false at the end.
  bool Next(FolderEntry* entry);
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
  const char* failure_ = "";
};
