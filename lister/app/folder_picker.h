#pragma once
// The folder chooser of the local listing: the system folder browser, rooted at the
// desktop and offering file-system folders, extended with an edit box above the tree
// where a path may also be typed, made half as big again, and accepting only an existing
// path of the form IsWellFormedFolderPath checks.

#include <windows.h>

#include <string>

class FolderPicker {
 public:
  // The chosen path holds at most this many bytes (a 260-byte buffer with its zero byte).
  static constexpr std::size_t kMaxPath = 259;

  FolderPicker(HWND owner, std::string title, std::string prompt)
      : owner_(owner), title_(std::move(title)), prompt_(std::move(prompt)) {}

  // True when a folder was accepted; Path() then holds it.
  bool Choose();
  const std::string& Path() const { return path_; }

 private:
  static int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM lParam, LPARAM data);
  static LRESULT CALLBACK BrowserProc(HWND browser, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitialized(HWND browser);
  void OnSelectionChanged(LPARAM itemList);
  void OnEditChanged();
  bool OnOk();
  void Layout();

  HWND owner_;
  std::string title_;
  std::string prompt_;
  std::string path_;
  bool accepted_ = false;
  HWND browser_ = nullptr;
  HWND edit_ = nullptr;
  WNDPROC previous_ = nullptr;
};

// True when path names an existing entry and is well formed.
bool IsAcceptableFolder(const std::string& path);
