#include "lister/net/socket_thread.h"

// std::chrono durations come with <condition_variable>: <chrono> itself holds a literal
// that the GBK execution character set cannot encode.
#include <condition_variable>

#include "lister/net/socket_waits.h"

SocketThread::~SocketThread() {
  StopAndWait(false);
}

void SocketThread::SetProcedure(Procedure procedure, void* data) {
  Stop();
  procedure_ = procedure;
  data_ = data;
}

bool SocketThread::Start() {
  if (procedure_ == nullptr) return false;
  Stop();
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this] {
      procedure_(data_);
      {
        std::lock_guard<std::mutex> hold(mutex_);
        running_.store(false, std::memory_order_release);
      }
      done_.notify_all();
      if (doneNotice_) doneNotice_();
    });
  } catch (...) {
    // std::thread reports a thread the system refused as an exception; it ends here.
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void SocketThread::Stop() {
  StopAndWait(true);
}

void SocketThread::StopQuietly() {
  StopAndWait(false);
}

void SocketThread::StopAndWait(bool pump) {
  if (!thread_.joinable()) return;
  stopRequested_.store(true, std::memory_order_release);
  OnStop();
  std::unique_lock<std::mutex> hold(mutex_);
  while (running_.load(std::memory_order_acquire)) {
    if (pump && waits_ != nullptr) {
      hold.unlock();
      waits_->PumpMessages();
      hold.lock();
    }
    done_.wait_for(hold, std::chrono::milliseconds(kPollMs),
                   [this] { return !running_.load(std::memory_order_acquire); });
  }
  hold.unlock();
  thread_.join();
  stopRequested_.store(false, std::memory_order_release);
}
