#pragma once
// Run services for tests: the view as a string, a cancel flag any thread may raise, and
// the listing text of each transfer as the engine showed it (the view is cleared at the
// start of each transfer and replaced by every received block).

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "lister/tree/run_services.h"

class TestServices : public RunServices {
 public:
  void AppendLog(const char* text) override {
    if (text == nullptr) {
      view.clear();
      transfers.emplace_back();
      return;
    }
    view += text;
    log += text;
  }
  void ShowName(const char* text) override {
    view = text == nullptr ? "" : text;
    if (!transfers.empty()) transfers.back() += view;
  }
  void ShowFileText(std::FILE*) override {}
  bool IsCancelled() override { return cancelled.load(); }
  void PumpMessages() override {
    ++pumps;
    if (onPump) onPump();
  }
  void RequestCancel() override { cancelled.store(true); }
  void ResetCancel() override { cancelled.store(false); }

  std::string view;
  // Every progress text ever appended, across clears.
  std::string log;
  std::vector<std::string> transfers;
  std::atomic<bool> cancelled{false};
  long pumps = 0;
  std::function<void()> onPump;
};
