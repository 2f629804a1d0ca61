#pragma once
// The main dialog's output view (a first-generation rich-edit control) with the services
// through which the FTP engine, the tree code and the report writers show progress, keep
// the dialog responsive and notice a stop: RunServices for the engine and the tree,
// ReportDesk for the delivery of reports.

#include <windows.h>

#include <atomic>
#include <cstdio>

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

  void ShowReport(std::FILE* file) override { ShowFileText(file); }
  void ShowMessage(const char* text) override;
  bool ChooseSaveFile(const char* defaultExtension, const char* filter, std::string* path) override;
  void OpenWithShell(const char* path) override;

  // The view's whole text with every line ended by CR LF.
  std::string Text() const;

 private:
  void ScrollToEnd();
  // Empties the view. A view holding many lines is replaced by a fresh control instead:
  // some rich-edit implementations delete text paragraph by paragraph in quadratic time
  // (close to a minute for a 20,000-line report under Wine).
  void Clear();

  HWND dialog_ = nullptr;
  HWND view_ = nullptr;
  // Written by the dialog thread only, read by the socket threads without a lock.
  std::atomic<bool> cancelFlag_{false};
  HANDLE cancelEvent_ = nullptr;
};
