// The Send page (104): where edit/send hands the picture (a send target, or asking every
// time), the name of the file written for it and the image editor program. Everything is
// taken as typed when the page is left; nothing is checked.
#include <windows.h>

#include <commdlg.h>

#include "capture/actions/send_targets.h"
#include "capture/app/app_state.h"
#include "capture/app/page_fields.h"
#include "capture/app/pages.h"
#include "capture/base/resource.h"

namespace {

constexpr char kProgramFilters[] =
    "可执行文件 (.EXE)      \0*.EXE\0"
    "All Files (*.*)\0*.*\0";

void OnInit(HWND page) {
  PlacePage(page);
  if (!process.settings.SendTarget[0]) {
    lstrcpynA(process.settings.SendTarget, kAskForTarget, sizeof process.settings.SendTarget);
  }
  if (!process.settings.SendFilename[0]) {
    lstrcpynA(process.settings.SendFilename, kDefaultSendFilename,
              sizeof process.settings.SendFilename);
  }
  HWND list = GetDlgItem(page, IDC_SEND_TARGET);
  SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAskForTarget));
  const SendTargetList& targets = SendTargets();
  for (size_t i = 0; i < targets.Count(); ++i) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(targets.At(i).name));
  }
  SendDlgItemMessageA(page, IDC_SEND_FILENAME, EM_LIMITTEXT, kSettingTextBytes - 1, 0);
  SendDlgItemMessageA(page, IDC_EDIT_PROGRAM, EM_LIMITTEXT, kSettingTextBytes - 1, 0);
}

// The first item that begins with the setting, without case; none when no item does.
void OnLoad(HWND page) {
  SetNewButtonCaption("发送到(&T)");
  HWND list = GetDlgItem(page, IDC_SEND_TARGET);
  LRESULT item = SendMessageA(list, CB_FINDSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(process.settings.SendTarget));
  SendMessageA(list, CB_SETCURSEL, item == CB_ERR ? static_cast<WPARAM>(-1) : item, 0);
  SetDlgItemTextA(page, IDC_SEND_FILENAME, process.settings.SendFilename);
  SetDlgItemTextA(page, IDC_EDIT_PROGRAM, process.settings.EditProgram);
}

void OnCommit(HWND page) {
  app.pageInvalid = false;
  GetDlgItemTextA(page, IDC_SEND_TARGET, process.settings.SendTarget,
                  sizeof process.settings.SendTarget);
  GetDlgItemTextA(page, IDC_SEND_FILENAME, process.settings.SendFilename,
                  sizeof process.settings.SendFilename);
  GetDlgItemTextA(page, IDC_EDIT_PROGRAM, process.settings.EditProgram,
                  sizeof process.settings.EditProgram);
}

void OnCommand(HWND page, int id, int code) {
  if (id == IDC_BROWSE_EDIT_PROGRAM && code == BN_CLICKED) {
    BrowseIntoField(page, IDC_EDIT_PROGRAM, kProgramFilters,
                    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                    process.settings.EditProgram, sizeof process.settings.EditProgram);
  }
}

}  // namespace

INT_PTR CALLBACK SendPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  static const PageSteps steps = {OnInit, OnLoad, OnCommit, OnCommand, nullptr};
  return RunPageStep(steps, page, message, wParam, lParam);
}
