// Saving a picture: under a name the user picks (Save As) or under the next number of the
// continuous-saving series. The format follows the file name's extension.
#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>

#include "capture/actions/picture_resolution.h"
#include "capture/actions/run_action.h"
#include "capture/actions/save_filters.h"
#include "capture/base/process_state.h"
#include "capture/base/resource.h"
#include "capture/base/show_message.h"
#include "capture/grab/capture_engine.h"
#include "capture/rules/series_name.h"
#include "imaging/save_picture.h"

namespace {

// The Save As dialog's name buffer.
constexpr DWORD kSaveNameBytes = 520;

// The largest number of the series in `folder`, 0 when it has none yet.
int64_t LargestSeriesNumber(const std::string& folder, const std::string& base) {
  int64_t largest = 0;
  std::string pattern = folder + "\\" + base + "*.*";
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    int64_t number = SeriesNumber(found.cFileName, base);
    if (number > largest) largest = number;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return largest;
}

}  // namespace

int32_t SaveCapture(const char* path) {
  SetPictureResolution();
  SaveOptions options{process.settings.JPGQuality, process.settings.TIFCompression == 1};
  int32_t result = SavePicture(&capture.dib, path, options);
  if (result != 0) ShowMessage(IDS_NOT_SAVED, MB_OK | MB_ICONERROR);
  return result;
}

int32_t SaveAs() {
  if (!HavePicture()) return 1;
  const uint32_t picture = capture.pictureNumber;
  char name[kSaveNameBytes] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = process.mainWindow;
  dialog.lpstrFilter = kSaveFilters;
  dialog.nFilterIndex = static_cast<DWORD>(process.settings.saveAsFilterIndex);
  dialog.lpstrFile = name;
  dialog.nMaxFile = sizeof name;
  dialog.lpstrInitialDir =
      process.settings.SaveAsDefaultPath[0] ? process.settings.SaveAsDefaultPath : nullptr;
  dialog.lpstrDefExt = "bmp";
  dialog.Flags =
      OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&dialog)) return -1;
  // The dialog's own message loop ran meanwhile: the name was picked for this picture, and
  // only for this one.
  if (!HavePicture() || capture.pictureNumber != picture) return 1;
  process.settings.saveAsFilterIndex = static_cast<int32_t>(dialog.nFilterIndex);
  if (dialog.nFileOffset < sizeof process.settings.SaveAsDefaultPath) {
    std::memcpy(process.settings.SaveAsDefaultPath, name, dialog.nFileOffset);
    process.settings.SaveAsDefaultPath[dialog.nFileOffset] = '\0';
  }
  return SaveCapture(name);
}

int32_t SaveNext() {
  if (!HavePicture()) return 1;
  std::string folder;
  std::string base;
  std::string extension;
  if (!SplitSeriesPath(process.settings.SavePath, process.programDir, &folder, &base, &extension)) {
    ShowMessage(IDS_NO_SERIES_NAME, MB_OK | MB_ICONERROR);
    return -1;
  }
  // Numbers past 9999 get more digits; a name that exists all the same (a file of another
  // series, or one that appeared meanwhile) is passed over, never overwritten.
  int64_t number = LargestSeriesNumber(folder, base) + 1;
  std::string path = SeriesFileName(folder, base, number, extension);
  while (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    path = SeriesFileName(folder, base, ++number, extension);
  }
  if (path.size() >= MAX_PATH) {
    ShowMessage(IDS_NOT_SAVED, MB_OK | MB_ICONERROR);
    return -1;
  }
  return SaveCapture(path.c_str());
}
