#pragma once
// The run services of the command: no view, a progress line on standard error when that is
// a terminal, and a cancel flag that Ctrl-C sets.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lister/tree/dir_tree.h"
#include "lister/tree/run_services.h"

class ConsoleServices : public RunServices {
 public:
  // tree: the tree being built, for the progress figures; showProgress: draw the line.
  ConsoleServices(const DirTree& tree, bool showProgress);
  ~ConsoleServices() override;

  // Engine progress texts go nowhere: the command stays quiet apart from its progress line.
  void AppendLog(const char*) override {}
  // During a listing the engine shows each received block here: counted as bytes received.
  void ShowName(const char* text) override;
  void ShowFileText(std::FILE*) override {}
  bool IsCancelled() override;
  void PumpMessages() override;
  void RequestCancel() override;
  void ResetCancel() override;
  // Kept for the lines the command writes after the report.
  void FolderMissing(const char* path, const char* reason) override;
  void RunNotice(const char* text) override;
  const std::vector<std::string>& Missing() const { return missing_; }
  const std::vector<std::string>& Notices() const { return notices_; }

  // Whether ShowName texts are listing blocks (FTP) or entry names (local scan).
  void CountShownBytes(bool count) { countBytes_ = count; }
  // Removes the progress line, so that what follows starts on a clean line.
  void EndProgress();

  // Sets the cancel flag of the process; safe in a signal handler.
  static void Interrupt();

 private:
  void Draw();

  const DirTree& tree_;
  bool showProgress_;
  bool countBytes_ = false;
  std::uint64_t bytes_ = 0;
  std::size_t drawnLength_ = 0;
  std::uint64_t nextDraw_ = 0;
  // "PATH: REASON" of every folder left unlisted, and the run's notices (GBK).
  std::vector<std::string> missing_;
  std::vector<std::string> notices_;
};
