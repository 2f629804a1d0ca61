// The Save page (117): the name of the continuous-saving series, the JPEG quality by slider
// or number, and Group 4 compression of black-and-white TIFF pictures. The quality follows
// the slider and the typing at once; the rest is taken when the page is left.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include "capture/actions/save_filters.h"
#include "capture/app/app_state.h"
#include "capture/app/page_fields.h"
#include "capture/app/pages.h"
#include "capture/base/resource.h"
#include "capture/rules/number_field.h"

namespace {

constexpr int32_t kQualityMin = 1;
constexpr int32_t kQualityMax = 100;
constexpr int kQualityTick = 10;

void ShowQuality(HWND page) {
  SendDlgItemMessageA(page, IDC_QUALITY_SLIDER, TBM_SETPOS, TRUE, process.settings.JPGQuality);
}

void OnInit(HWND page) {
  PlacePage(page);
  HWND slider = GetDlgItem(page, IDC_QUALITY_SLIDER);
  SendMessageA(slider, TBM_SETRANGE, FALSE, MAKELPARAM(kQualityMin, kQualityMax));
  SendMessageA(slider, TBM_SETTICFREQ, kQualityTick, 0);
  SendDlgItemMessageA(page, IDC_SAVE_PATH, EM_LIMITTEXT, kSettingTextBytes - 1, 0);
}

void OnLoad(HWND page) {
  SetNewButtonCaption("保存(&S)");
  SetDlgItemTextA(page, IDC_SAVE_PATH, process.settings.SavePath);
  ShowQuality(page);
  SetDlgItemInt(page, IDC_QUALITY, static_cast<UINT>(process.settings.JPGQuality), FALSE);
  CheckControl(page, IDC_GROUP4, process.settings.TIFCompression == 1);
}

void OnCommit(HWND page) {
  app.pageInvalid = false;
  GetDlgItemTextA(page, IDC_SAVE_PATH, process.settings.SavePath, sizeof process.settings.SavePath);
  // A quality outside 1..100 is reported and never stored: the value typing left stands.
  bool valid = false;
  int32_t quality = ReadIntegerControl(page, IDC_QUALITY, kQualityMin, kQualityMax, true, &valid);
  if (valid) process.settings.JPGQuality = quality;
  process.settings.TIFCompression = ControlChecked(page, IDC_GROUP4);
}

// While the user types, a text that is no quality stands for the default one, silently.
void OnQualityTyped(HWND page) {
  char text[kIntegerFieldChars + 1] = {};
  GetDlgItemTextA(page, IDC_QUALITY, text, sizeof text);
  process.settings.JPGQuality = QualityWhileTyping(text);
  ShowQuality(page);
}

void OnSliderMoved(HWND page) {
  LRESULT position = SendDlgItemMessageA(page, IDC_QUALITY_SLIDER, TBM_GETPOS, 0, 0);
  process.settings.JPGQuality = static_cast<int32_t>(position);
  SetDlgItemInt(page, IDC_QUALITY, static_cast<UINT>(position), FALSE);
}

void OnCommand(HWND page, int id, int code) {
  if (id == IDC_QUALITY && code == EN_CHANGE) OnQualityTyped(page);
  if (id == IDC_BROWSE_SAVE_PATH && code == BN_CLICKED) {
    BrowseIntoField(page, IDC_SAVE_PATH, kSaveFilters, OFN_EXPLORER | OFN_HIDEREADONLY,
                    process.settings.SavePath, sizeof process.settings.SavePath);
  }
}

void OnScroll(HWND page, HWND control) {
  if (control == GetDlgItem(page, IDC_QUALITY_SLIDER)) OnSliderMoved(page);
}

}  // namespace

INT_PTR CALLBACK SavePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static const PageSteps steps = {OnInit, OnLoad, OnCommit, OnCommand, OnScroll};
  return RunPageStep(steps, page, message, wParam, lParam);
}
