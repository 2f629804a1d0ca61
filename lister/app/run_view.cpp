/*
 * Drives the rich edit control of a run. It appends log text and scrolls it into sight, throttles
 * names while a run is busy, streams whole reports in from a file and copies the text out. The
 * same object carries the run's cancel state, an atomic flag plus a manual-reset event. It also
 * collects notices and unlisted folders until ShowRunRemarks appends and forgets them. A name held
 * back by ShowName is written by the next AppendLog, due PumpMessages or Text. Boxes, save dialogs
 * and shell opens are owned by the dialog handle given to Attach.
 */
#include "lister/app/run_view.h"

#include <richedit.h>
#include <shellapi.h>

#include <string>

#include "lister/app/message_box.h"
#include "lister/app/run_trace.h"
#include "lister/app/view_fill.h"

namespace {

// Takes every byte offered and returns 0, so the control streams its whole text into the string.
DWORD CALLBACK CopyViewOut(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done) {
  reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer),
                                                 static_cast<std::size_t>(count));
  *done = count;
  return 0;
}

}  // namespace

// Manual reset: once set, the event stays signalled until ResetCancel.
RunView::RunView() : cancelEvent_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

RunView::~RunView() {
  if (cancelEvent_) CloseHandle(cancelEvent_);
}

void RunView::Attach(HWND dialog, HWND view) {
  dialog_ = dialog;
  view_ = view;
  // The same limit is set again in Clear whenever the control is replaced.
  SendMessageA(view_, EM_EXLIMITTEXT, 0, kTextLimit);
}

void RunView::Clear() {
  // Whatever name waits would be replaced at once.
  namePending_ = false;
  // Up to kReplaceAboveLines lines are emptied in place. Longer text is dropped by replacing the
  // control with a new one that has the same position, styles, id and font.
  if (SendMessageA(view_, EM_GETLINECOUNT, 0, 0) <= kReplaceAboveLines) {
    SetWindowTextA(view_, "");
    return;
  }
  HWND parent = GetParent(view_);
  RECT rect;
  GetWindowRect(view_, &rect);
  // Converts the two corner points from screen coordinates into the parent's client coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  auto style = static_cast<DWORD>(GetWindowLongPtrA(view_, GWL_STYLE));
  auto extended = static_cast<DWORD>(GetWindowLongPtrA(view_, GWL_EXSTYLE));
  int id = GetDlgCtrlID(view_);
  auto font = static_cast<WPARAM>(SendMessageA(view_, WM_GETFONT, 0, 0));
  HWND before = GetWindow(view_, GW_HWNDPREV);
  bool focused = GetFocus() == view_;
  HWND fresh = CreateWindowExA(extended, "RICHEDIT", "", style, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleA(nullptr), nullptr);
  // If the new control cannot be made, the old one is emptied and kept.
  if (!fresh) {
    SetWindowTextA(view_, "");
    return;
  }
  DestroyWindow(view_);
  view_ = fresh;
  SendMessageA(view_, WM_SETFONT, font, FALSE);
  SendMessageA(view_, EM_EXLIMITTEXT, 0, kTextLimit);
  // Keep the place in the tab order.
  SetWindowPos(view_, before ? before : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (focused) SetFocus(view_);
}

void RunView::AppendLog(const char* text) {
  // A null text means clearing the view, which is timed and traced as its own call kind.
  if (!text) {
    {
      RunTrace::Span span(TraceCall::kClear);
      Clear();
    }
    RunTrace::Mark("clear", "");
    return;
  }
  // A held-back name replaces the view's text first, as it would have if shown at once, and the
  // log text is added after it.
  FlushName();
  {
    RunTrace::Span span(TraceCall::kAppend);
    // A selection of -1,-1 puts the caret at the end, and FALSE keeps the insertion out of undo.
    CHARRANGE end{-1, -1};
    SendMessageA(view_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
    SendMessageA(view_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    ScrollToEnd();
  }
  RunTrace::Mark("log", text);
}

void RunView::ScrollToEnd() {
  RECT client;
  GetClientRect(view_, &client);
  auto lineTop = [this](LRESULT line) {
    LRESULT first = SendMessageA(view_, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    POINTL point{0, 0};
    SendMessageA(view_, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), first);
    return point.y;
  };
  LRESULT last = SendMessageA(view_, EM_GETLINECOUNT, 0, 0) - 1;
  if (last < 0 || lineTop(last) < client.bottom) return;
  // Lines from the last one upward that start at or below the bottom; the first line of the
  // text is never tested.
  LPARAM below = 0;
  for (LRESULT line = last; line > 0 && lineTop(line) >= client.bottom; --line) ++below;
  SendMessageA(view_, EM_LINESCROLL, 0, below + 1);
}

void RunView::ShowName(const char* text) {
  RunTrace::Span span(TraceCall::kShowName);
  DWORD now = GetTickCount();
  // While busy, at most one name per kShowEveryMs reaches the control, and newer names overwrite
  // the held one. Unsigned tick subtraction still works when GetTickCount wraps.
  if (busy_ && now - lastShown_ < kShowEveryMs) {
    pendingName_ = text ? text : "";
    namePending_ = true;
    return;
  }
  namePending_ = false;
  lastShown_ = now;
  SetWindowTextA(view_, text ? text : "");
}

void RunView::FlushName() {
  if (!namePending_) return;
  namePending_ = false;
  lastShown_ = GetTickCount();
  SetWindowTextA(view_, pendingName_.c_str());
}

void RunView::ShowFileText(std::FILE* file) {
  // A file that cannot be rewound leaves the view as it was.
  if (std::fseek(file, 0, SEEK_SET) != 0) return;
  {
    RunTrace::Span span(TraceCall::kClear);
    Clear();
  }
  double cpu = RunTrace::On() ? RunTrace::ThreadMilliseconds() : 0;
  {
    RunTrace::Span span(TraceCall::kStreamIn);
    FillViewFromFile(view_, file);
  }
  char spent[32] = "";
  if (RunTrace::On())
    std::snprintf(spent, sizeof spent, "cpu %.1f", RunTrace::ThreadMilliseconds() - cpu);
  RunTrace::Mark("stream-in", spent);
}

bool RunView::IsCancelled() {
  // The flag is tested first, and the event is then polled with a zero wait.
  if (cancelFlag_.load(std::memory_order_relaxed)) return true;
  return cancelEvent_ && WaitForSingleObject(cancelEvent_, 0) == WAIT_OBJECT_0;
}

void RunView::PumpMessages() {
  DWORD now = GetTickCount();
  // During a busy run, a due name is shown on every call, but messages are pumped at most once per
  // kPumpEveryMs. Outside a run, every call pumps.
  if (busy_) {
    if (namePending_ && now - lastShown_ >= kShowEveryMs) FlushName();
    if (now - lastPump_ < kPumpEveryMs) return;
  }
  lastPump_ = now;
  RunTrace::Span span(TraceCall::kPump);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The run is still on the stack: ask again so that the program ends once it returns.
      PostQuitMessage(-1);
      return;
    }
    // IsDialogMessageA gives the dialog its keyboard navigation.
    if (dialog_ && IsDialogMessageA(dialog_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void RunView::RequestCancel() {
  cancelFlag_.store(true, std::memory_order_relaxed);
  if (cancelEvent_) SetEvent(cancelEvent_);
}

void RunView::ResetCancel() {
  cancelFlag_.store(false, std::memory_order_relaxed);
  if (cancelEvent_) ResetEvent(cancelEvent_);
}

void RunView::FolderMissing(const char* path, const char* reason) {
  std::string line = path;
  line += "  ";
  line += reason;
  missing_.push_back(std::move(line));
}

void RunView::RunNotice(const char* text) {
  notices_.emplace_back(text);
}

void RunView::ShowRunRemarks() {
  std::string text;
  for (const std::string& notice : notices_) {
    text += "\r\n";
    text += notice;
  }
  // Two unlisted folders, for example, give a heading with 共 2 个 and then one line each of path,
  // two spaces and reason.
  if (!missing_.empty()) {
    text += "\r\n\r\n以下目录未能列出（共 ";
    text += std::to_string(missing_.size());
    text += " 个）：";
    for (const std::string& line : missing_) {
      text += "\r\n";
      text += line;
    }
  }
  // Remarks are dropped before appending, and nothing is appended when there were none.
  ForgetRunRemarks();
  if (!text.empty()) AppendLog(text.c_str());
}

void RunView::ForgetRunRemarks() {
  missing_.clear();
  notices_.clear();
}

void RunView::ShowMessage(const char* text) {
  ShowMessageBox(dialog_, text, MB_OK);
}

bool RunView::ChooseSaveFile(const char* defaultExtension, const char* filter, std::string* path) {
  return AskSaveFile(dialog_, defaultExtension, filter, path);
}

void RunView::OpenWithShell(const char* path) {
  ShellExecuteA(dialog_, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

std::string RunView::Text() {
  // A held-back name is written first so the copy matches what the view shows.
  FlushName();
  std::string raw;
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&raw);
  stream.pfnCallback = CopyViewOut;
  SendMessageA(view_, EM_STREAMOUT, SF_TEXT, reinterpret_cast<LPARAM>(&stream));
  // The control may hand back its paragraph marks as a lone CR (or LF); files get CR LF.
  std::string text;
  text.reserve(raw.size() + raw.size() / 16);
  // "a\rb", "a\nb" and "a\r\nb" all come out as "a\r\nb".
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      text += "\r\n";
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  return text;
}
