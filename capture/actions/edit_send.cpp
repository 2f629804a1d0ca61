// Edit/send: the picture is written to the send file, then handed to the chosen target: the
// image editor (started with the file), Word (a DDE conversation on a thread of its own,
// after which the file is deleted) or a Send To entry (a simulated drop). The file stays for
// the editor and the Send To entries, which may still be reading it.
#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <string>

#include "capture/actions/run_action.h"
#include "capture/actions/send_targets.h"
#include "capture/actions/word_dde.h"
#include "capture/base/process_state.h"
#include "capture/base/resource.h"
#include "capture/base/show_message.h"
#include "capture/grab/capture_engine.h"

namespace {

// The action's result when it was carried out only in part (the file written, the target
// failed) or the target named in the settings is gone.
constexpr int32_t kSendFailed = 3;
constexpr DWORD kPollMs = 20;

// The GUI thread's queue, emptied while the action waits. A quit request taken from it is
// handed back to the caller, which posts it again once the wait is over.
struct Pump {
  bool quit = false;
  WPARAM quitCode = 0;

  void Run() {
    MSG message;
    while (!quit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        quitCode = message.wParam;
        return;
      }
      if (process.mainWindow && IsDialogMessageA(process.mainWindow, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
};

bool sending = false;

int32_t RunEditor(const std::string& path) {
  if (!process.settings.EditProgram[0]) {
    ShowMessage(IDS_NO_EDITOR, MB_OK | MB_ICONERROR);
    return kSendFailed;
  }
  std::string parameters = EditorParameters(path);
  auto started = reinterpret_cast<INT_PTR>(ShellExecuteA(
      nullptr, nullptr, process.settings.EditProgram, parameters.c_str(), nullptr, SW_SHOW));
  if (started > 32) return 0;
  ShowMessage(IDS_CANNOT_RUN_EDITOR, MB_OK | MB_ICONERROR, process.settings.EditProgram);
  return kSendFailed;
}

// Waits for the Word thread, every 20 ms, while the window keeps answering. `path` lives
// until the thread has ended.
int32_t SendToWordAndWait(const std::string& path) {
  DWORD exitCode = STILL_ACTIVE;
  HANDLE thread =
      CreateThread(nullptr, 0, SendToWordThread, const_cast<char*>(path.c_str()), 0, nullptr);
  Pump pump;
  while (thread && exitCode == STILL_ACTIVE) {
    GetExitCodeThread(thread, &exitCode);
    pump.Run();
    Sleep(kPollMs);
  }
  if (thread) CloseHandle(thread);
  DeleteFileA(path.c_str());
  if (pump.quit) {
    // The program is ending: no message, and the main loop still gets its quit.
    PostQuitMessage(static_cast<int>(pump.quitCode));
    return -1;
  }
  if (exitCode == 0) return 0;
  ShowMessage(IDS_WORD_FAILED, MB_OK | MB_ICONERROR);
  return kSendFailed;
}

int32_t DropOnEntry(const std::string& path, const char* name) {
  if (DropOnTarget(process.mainWindow, path.c_str(), name) == 0) return 0;
  ShowMessage(IDS_SEND_FAILED, MB_OK | MB_ICONERROR);
  return kSendFailed;
}

std::string TemporaryFolder() {
  char folder[MAX_PATH + 1] = {};
  DWORD length = GetTempPathA(sizeof folder, folder);
  return length > 0 && length < sizeof folder ? folder : "";
}

int32_t SendPicture() {
  EnsureSendExtension(process.settings.SendFilename, sizeof process.settings.SendFilename);
  const std::string path = SendFilePath(process.settings.SendFilename, TemporaryFolder());
  if (SaveCapture(path.c_str()) != 0) return kSendFailed;
  const SendTargetList& targets = SendTargets();
  int entry = -1;
  if (std::strcmp(process.settings.SendTarget, kAskForTarget) == 0) {
    entry = ChooseSendTarget(process.mainWindow);
    if (entry < 0) return 0;  // dismissed: the file is written, nothing more was asked for
  } else {
    entry = targets.FindExact(process.settings.SendTarget);
    if (entry < 0) return kSendFailed;
  }
  switch (targets.At(entry).kind) {
    case TargetKind::kImageEditor:
      return RunEditor(path);
    case TargetKind::kWord:
      return SendToWordAndWait(path);
    case TargetKind::kSendTo:
      return DropOnEntry(path, targets.At(entry).name);
  }
  return 0;
}

}  // namespace

int32_t EditOrSend() {
  if (!HavePicture()) return 1;
  // The menu and the wait for Word dispatch the window's messages: a second edit/send
  // started meanwhile is refused.
  if (sending) return -1;
  sending = true;
  int32_t result = SendPicture();
  sending = false;
  return result;
}
