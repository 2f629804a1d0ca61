#pragma once
// A connection for line-oriented and bulk text: the FTP control connection and every data
// connection. The owner's thread sends one line at a time: at once when the socket takes
// it whole without waiting, otherwise through the I/O thread, which sends the rest as the
// peer makes room. It takes received bytes from a buffer the I/O thread fills. Each of its
// waits ends as soon as what it waits for has happened, when the connection ends, or on a
// cancel, and pumps the dialog's messages at least every SocketThread::kPollMs meanwhile.
//
// Lines read by ReadLine end at "\n", or at "\r" together with the character after it,
// which is stored in the "\r"'s place: "226 Done\r\n" reads as "226 Done\n".
// Limits: a posted line, its line break included, holds at most kMaxLineBytes; the I/O
// thread stops reading while kMaxBuffered bytes wait unread, so a peer that sends faster
// than the owner takes cannot exhaust memory; ReadReplyLine gives up on a line longer than
// kMaxReplyLine. Every received byte is kept, zero bytes included.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "lister/net/client_socket.h"
#include "lister/net/socket_waits.h"
#include "lister/net/tls_channel.h"

class LineSocket : public ClientSocket {
 public:
  // One command line as the control connection has always carried it.
  static constexpr std::size_t kMaxLineBytes = 1023;
  // Unread bytes held before reading pauses: many times a 4096-byte read block, and well
  // above any reply a server sends at once.
  static constexpr std::size_t kMaxBuffered = 1024 * 1024;
  // No server reply line comes near a mebibyte; a longer one is taken as hostile.
  static constexpr std::size_t kMaxReplyLine = 1024 * 1024;
  // Pieces in which ReadReplyLine reads a line.
  static constexpr int kReplyPiece = 10240;

  explicit LineSocket(SocketWaits* waits = nullptr);
  ~LineSocket() override;

  // Posts the line and waits until the I/O thread has sent it, the connection has ended or
  // the run was cancelled. False, with nothing sent, when the line is longer than
  // kMaxLineBytes or, over TLS, the channel is not open; otherwise true (whether the peer got
  // it shows in its reply).
  bool SendLine(const char* text);
  // Up to `max` bytes: their count, 0 on a cancel, -1 once the connection ended and every
  // received byte was taken.
  int ReadBytes(char* buffer, int max);
  // Reads one line into `buffer`, which has room for |max| characters and a zero byte. A
  // negative `max` stores the line's last character too. False when the connection ended
  // or the run was cancelled before the line was complete or |max| characters were stored.
  // `stored`, when given, receives the number of characters stored (zero bytes count).
  bool ReadLine(char* buffer, int max, std::size_t* stored = nullptr);
  // Reads one line of any length up to kMaxReplyLine, without its "\n". False when a read
  // failed or the line is too long; `text` then holds what was taken.
  bool ReadReplyLine(std::string* text);
  // True when a line longer than kMaxReplyLine made the last ReadReplyLine fail.
  bool LastLineTooLong() const { return lineTooLong_; }
  // Ends a wait of SendLine, ReadBytes or ReadLine in which nothing moved for this long
  // (0, the start-up value: no limit); the call then fails as at the connection's end.
  void SetIdleTimeout(int milliseconds) { idleTimeoutMs_ = milliseconds; }
  // True when the idle time-out ended the last send or read.
  bool TimedOut() const { return timedOut_; }

  // TLS on this connection (line_socket_tls.cpp); lines and bytes then pass through the
  // channel. ArmTls, before Connect or an accept: the handshake starts as soon as the
  // connection is up. StartTls, on a connection that is up: false, with nothing started,
  // when received bytes wait unread (they came before TLS and cannot be trusted) or the
  // connection has ended. WaitTls waits for the handshake's end: true once it succeeded.
  void ArmTls(std::unique_ptr<TlsChannel> channel);
  bool StartTls(std::unique_ptr<TlsChannel> channel);
  bool WaitTls();
  bool UsesTls() const { return tls_ != nullptr; }
  // Runs look on the channel while the I/O thread leaves it alone; false without one.
  bool InspectTls(const std::function<void(const TlsChannel&)>& look);
  // Why the handshake or a record failed; empty while none did.
  std::string TlsError();

 protected:
  bool OnConnect(SocketHandle socket) override;
  bool OnSend() override;
  void OnClose(SocketHandle socket) override;
  bool OnReceive(std::size_t count) override;
  std::size_t ReceiveRoom() override;
  bool IsCancelled() override;

 private:
  // Waits up to one poll cycle for the condition or the end of the I/O thread, then pumps
  // the dialog's messages.
  template <typename Ready>
  void WaitCycle(std::unique_lock<std::mutex>& hold, Ready ready);
  bool WaitsCancelled();
  // True, and remembered, once a wait that last saw progress at `since` has lasted the idle
  // time-out.
  bool IdleTooLong(std::chrono::steady_clock::time_point since);
  std::size_t Buffered() const { return received_.size() - head_; }
  void Consume(std::size_t count);
  // Under lock_: the channel's first flight, records in, bytes out.
  void BeginTlsLocked();
  bool ReceiveTlsLocked(std::string_view bytes);
  void QueueWireLocked(const std::string& wire);

  std::string pendingLine_;
  std::string received_;
  std::size_t head_ = 0;  // bytes of received_ already taken
  std::mutex lock_;
  std::condition_variable changed_;
  bool lineTooLong_ = false;
  int idleTimeoutMs_ = 0;
  bool timedOut_ = false;
  // Set under lock_ by the I/O thread before it closes the socket: from then on the owner's
  // thread no longer sends on it.
  bool closing_ = false;
  // The TLS channel, guarded by lock_; started once the connection is up.
  std::unique_ptr<TlsChannel> tls_;
  TlsStatus tlsStatus_ = TlsStatus::kHandshaking;
  bool tlsStarted_ = false;
  bool tlsOpened_ = false;
};

template <typename Ready>
void LineSocket::WaitCycle(std::unique_lock<std::mutex>& hold, Ready ready) {
  changed_.wait_for(hold, std::chrono::milliseconds(SocketThread::kPollMs),
                    [&] { return ready() || !IsConnected(); });
  if (Waits() != nullptr) {
    hold.unlock();
    Waits()->PumpMessages();
    hold.lock();
  }
}
