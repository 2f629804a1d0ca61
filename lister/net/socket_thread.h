#pragma once
// One worker thread of the socket layer: a connection's I/O thread or a listener's accept
// thread. The owner starts it with a procedure and stops it by asking and then waiting;
// a thread is never killed. Waits on the caller's thread keep the dialog alive: they wake
// at least every kPollMs to call PumpMessages.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class SocketWaits;

class SocketThread {
 public:
  using Procedure = int (*)(void* data);

  // Longest time any wait goes without pumping the dialog's messages and testing for a
  // cancel: a cancel then takes effect well within a tenth of a second.
  static constexpr int kPollMs = 50;

  explicit SocketThread(SocketWaits* waits = nullptr) : waits_(waits) {}
  virtual ~SocketThread();
  SocketThread(const SocketThread&) = delete;
  SocketThread& operator=(const SocketThread&) = delete;

  // Stops a running thread first.
  void SetProcedure(Procedure procedure, void* data);
  // Does nothing without a procedure; stops a running thread first. False when the
  // system could not start a thread.
  bool Start();
  // Asks the thread to stop, calls OnStop, and waits until it has finished, pumping the
  // dialog's messages while it waits. Does nothing when no thread was started.
  void Stop();
  // The same without pumping, for threads other than the dialog's.
  void StopQuietly();
  bool StopRequested() const { return stopRequested_.load(std::memory_order_acquire); }
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  // Called once the procedure has returned, on the ending thread.
  void SetDoneNotice(std::function<void()> notice) { doneNotice_ = std::move(notice); }

 protected:
  // Called by Stop right after the stop request is set; lets a subclass wake its thread.
  virtual void OnStop() {}

 private:
  void StopAndWait(bool pump);

  SocketWaits* waits_;
  Procedure procedure_ = nullptr;
  void* data_ = nullptr;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  std::function<void()> doneNotice_;
};
