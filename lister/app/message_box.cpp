/*
 * Finds the running program's full path and derives from it the bare name used as every message
 * box caption and the paths of sibling files, then wraps the Windows message box and save-file
 * dialog. ProgramName and ProgramSibling each call ProgramPath again, so every message box asks
 * the system for the path anew.
 */
#include "lister/app/message_box.h"

#include <commdlg.h>

std::string ProgramPath() {
  // Long paths are possible on newer systems: grow the buffer until the name fits.
  std::string path(MAX_PATH, '\0');
  // The buffer grows 260, 520, … 33280. A result equal to the size means the name was cut short.
  // At 33280 the search gives up with an empty path.
  for (;;) {
    DWORD got = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return std::string();
    if (got < path.size()) {
      path.resize(got);
      return path;
    }
    if (path.size() >= 32768) return std::string();
    path.resize(path.size() * 2);
  }
}

std::string ProgramName() {
  std::string path = ProgramPath();
  std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the file name's last dot counts: "Treevox.exe" gives "Treevox", and a name without a dot
  // stays whole.
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string ProgramSibling(const char* extension) {
  std::string path = ProgramPath();
  std::size_t dot = path.rfind('.');
  if (dot != std::string::npos) path.resize(dot);
  return path + extension;
}

int ShowMessageBox(HWND owner, const char* text, UINT type) {
  return MessageBoxA(owner, text, ProgramName().c_str(), type);
}

bool AskSaveFile(HWND owner, const char* defaultExtension, const char* filter, std::string* path) {
  // The dialog wants the filter's parts separated by NUL bytes, the list ended by two.
  std::string filters = filter;
  for (char& c : filters) {
    if (c == '|') c = '\0';
  }
  filters.push_back('\0');
  char name[MAX_PATH] = {};
  OPENFILENAMEA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = filters.c_str();
  request.lpstrFile = name;
  // The buffer starts empty, so the dialog proposes no file name.
  request.nMaxFile = sizeof name;
  request.lpstrDefExt = defaultExtension;
  request.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER;
  if (!GetSaveFileNameA(&request)) return false;
  *path = name;
  return true;
}
