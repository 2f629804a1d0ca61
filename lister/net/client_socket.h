#pragma once
// One outgoing or accepted TCP connection, served by an I/O thread of its own. The thread
// waits for the socket to become readable (or for a wake-up from the owner), hands every
// received chunk to OnReceive and gives OnSend a chance to send after each wait, so that
// the owner's thread never blocks on the network except in Connect's name lookup and
// connect. Subclasses fill in what is done with the bytes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "lister/net/socket_api.h"
#include "lister/net/socket_thread.h"

class SocketWaits;

class ClientSocket {
 public:
  // The longest host text Connect takes. Names and dotted addresses that users type stay
  // far below it; a longer text is refused instead of being cut to another name.
  static constexpr std::size_t kMaxHostLength = 131;
  // The addresses of one name that Connect tries, in turn.
  static constexpr int kMaxAddresses = 8;
  // Most bytes taken from the socket in one receive.
  static constexpr std::size_t kMaxReceiveChunk = 256 * 1024;

  explicit ClientSocket(SocketWaits* waits = nullptr);
  virtual ~ClientSocket();
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;

  // Closes first, connects (blocking) and starts the I/O thread. False when the host is
  // empty or too long, cannot be resolved, or the connection fails.
  bool Connect(const char* host, std::uint16_t port, std::uint32_t timeoutMs);
  // Stops the I/O thread and closes the socket; nothing when neither exists.
  void Close();
  bool LocalAddress(std::string* address, std::uint16_t* port) const;
  // The address of the other end, in dotted form.
  bool PeerAddress(std::string* address) const;
  bool IsConnected() const { return thread_.IsRunning(); }

  // Used by a listener's accept thread: serves an accepted socket, stopping an I/O
  // thread that still runs first. False (the socket then closed) when no thread started.
  bool ServeAccepted(SocketHandle accepted);

 protected:
  // Hooks run on the I/O thread.
  virtual bool OnConnect(SocketHandle) { return true; }
  virtual void OnClose(SocketHandle) {}
  virtual void OnClosed() { socket_.store(kInvalidSocket); }
  virtual bool OnSend() { return true; }
  // `count` bytes are waiting on the socket; false ends the connection.
  virtual bool OnReceive(std::size_t) { return true; }
  // Bytes the owner can take now; 0 pauses reading until Wake is called.
  virtual std::size_t ReceiveRoom() { return kMaxReceiveChunk; }
  virtual bool IsCancelled() { return stopEvent_.load(std::memory_order_acquire); }

  // Rouses the I/O thread out of its wait, for a line to send or room to receive.
  void Wake();
  SocketHandle Socket() const { return socket_.load(std::memory_order_acquire); }
  SocketWaits* Waits() const { return waits_; }
  bool StopRequested() const { return stopEvent_.load(std::memory_order_acquire); }
  SocketThread& Thread() { return thread_; }

 private:
  class IoThread : public SocketThread {
   public:
    IoThread(ClientSocket* owner, SocketWaits* waits) : SocketThread(waits), owner_(owner) {}

   protected:
    void OnStop() override { owner_->Wake(); }

   private:
    ClientSocket* owner_;
  };

  static int IoProcedure(void* data);
  void Serve(SocketHandle socket);
  bool StartServing(SocketHandle socket);
  bool IsClosed(SocketHandle socket);
  void ReleaseWake();

  SocketWaits* waits_;
  IoThread thread_;
  std::atomic<SocketHandle> socket_{kInvalidSocket};
  std::atomic<SocketHandle> wake_{kInvalidSocket};
  std::string host_;
  std::atomic<bool> stopEvent_{false};
  // Keeps an accept thread and the owner's Close from serving and closing at once.
  std::mutex serveLock_;
  bool started_ = false;
};
