#pragma once
// A temporary file in the system's temporary folder, its name beginning with "fl", open for
// reading and writing (binary). It is removed when the object goes, on every path. Twin
// sources: temp_file_posix.cpp (mkstemp) and temp_file_win.cpp (GetTempFileNameA).

#include <cstdio>
#include <string>

class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates a new empty file and opens it; false when that fails.
  bool Create();
  std::FILE* File() const { return file_; }
  const std::string& Path() const { return path_; }
  // Closes the file and keeps it on disk until the object goes.
  void Close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};
