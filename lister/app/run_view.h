#pragma once
// The main dialog's output view (a first-generation rich-edit control) with the services
// through which the FTP engine, the tree code and the report writers show progress, keep
// the dialog responsive and notice a stop: RunServices for the engine and the tree,
// ReportDesk for the delivery of reports.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "lister/report/report_desk.h"
#include "lister/tree/run_services.h"

class RunView : public RunServices, public ReportDesk {
 public:
  // The view holds at most this many characters (the control's own maximum).
  static constexpr int kTextLimit = 16777215;
  // Above this many lines the view is emptied by replacing the control.
  static constexpr LRESULT kReplaceAboveLines = 500;

  RunView();
  ~RunView() override;
  RunView(const RunView&) = delete;
  RunView& operator=(const RunView&) = delete;

  // Binds the view control of dialog; called once when the dialog opens.
  void Attach(HWND dialog, HWND view);

  void AppendLog(const char* text) override;
  void ShowName(const char* text) override;
  void ShowFileText(std::FILE* file) override;
  bool IsCancelled() override;
  void PumpMessages() override;
  void RequestCancel() override;
  void ResetCancel() override;
  // The local listing stops its scan through the flag alone.
  void SetCancelFlag() { cancelFlag_.store(true, std::memory_order_relaxed); }
  void ClearCancelFlag() { cancelFlag_.store(false, std::memory_order_relaxed); }

  // Kept until the run's report is shown, then appended after it by ShowRunRemarks.
  void FolderMissing(const char* path, const char* reason) override;
  void RunNotice(const char* text) override;
  // Appends the folders the run could not list and its notices at the end of the view, and
  // forgets them; nothing when there are none.
  void ShowRunRemarks();
  void ForgetRunRemarks();

  void ShowReport(std::FILE* file) override { ShowFileText(file); }
  void ShowMessage(const char* text) override;
  bool ChooseSaveFile(const char* defaultExtension, const char* filter, std::string* path) override;
  void OpenWithShell(const char* path) override;

  // The view's whole text with every line ended by CR LF.
  std::string Text();

  // While a run, a listing or a report is being made, its loops call PumpMessages after every
  // line and ShowName after every block or entry: tens of thousands of times. Asking the
  // message queue and replacing a rich-edit control's text each cost far more than the step
  // between them (under Wine about 0.1 ms and 20 ms), so meanwhile the view asks the queue at
  // most every kPumpEveryMs and takes a new name at most every kShowEveryMs, the latest one
  // always, and before anything else touches the view. Nothing a user can see or do changes.
  class Busy {
   public:
    explicit Busy(RunView& view) : view_(view) { view_.busy_ = true; }
    ~Busy() {
      view_.FlushName();
      view_.busy_ = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    RunView& view_;
  };
  static constexpr DWORD kPumpEveryMs = 10;
  static constexpr DWORD kShowEveryMs = 100;

 private:
  void FlushName();
  void ScrollToEnd();
  // Empties the view. A view holding many lines is replaced by a fresh control instead:
  // some rich-edit implementations delete text paragraph by paragraph in quadratic time
  // (close to a minute for a 20,000-line report under Wine).
  void Clear();

  HWND dialog_ = nullptr;
  HWND view_ = nullptr;
  bool busy_ = false;
  DWORD lastPump_ = 0;
  DWORD lastShown_ = 0;
  // The name that ShowName was given last and the view does not show yet.
  std::string pendingName_;
  bool namePending_ = false;
  // Written by the dialog thread only, read by the socket threads without a lock.
  std::atomic<bool> cancelFlag_{false};
  HANDLE cancelEvent_ = nullptr;
  // "PATH  REASON" of each folder the run could not list, and the run's notices.
  std::vector<std::string> missing_;
  std::vector<std::string> notices_;
};
