#pragma once
// What the socket layer's waits need from whoever runs them: a way to keep the waiting
// thread responsive between polls (the dialog pumps its messages) and a stop request that
// any thread may test. The lister's run waits provide both.

class SocketWaits {
 public:
  virtual ~SocketWaits() = default;

  // True once a stop was asked for; called from the I/O threads too, so it never blocks.
  virtual bool IsCancelled() = 0;
  // Handles whatever waits for the caller's thread and returns at once when nothing does.
  virtual void PumpMessages() = 0;
};
