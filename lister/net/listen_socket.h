#pragma once
// A listening TCP socket for active-mode data connections. Its accept thread waits for a
// connection (or for a wake-up from Close) and hands each accepted socket to the delegate,
// a ClientSocket that serves it on its own I/O thread; one connection at a time is served.
// Close wakes the accept thread through a socket of its own, so it never depends on this
// computer's name resolving or on connecting to itself. It may listen on one local address
// only and take connections from one peer only: any other caller is closed unserved.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "lister/net/client_socket.h"
#include "lister/net/socket_api.h"
#include "lister/net/socket_thread.h"

class SocketWaits;

class ListenSocket {
 public:
  explicit ListenSocket(SocketWaits* waits = nullptr);
  ~ListenSocket();
  ListenSocket(const ListenSocket&) = delete;
  ListenSocket& operator=(const ListenSocket&) = delete;

  // Closes first; listens on `port` (0: the system chooses; Port() tells which) and starts
  // the accept thread. False when the socket cannot be made, bound or listened on, or the
  // thread did not start.
  bool Listen(std::uint16_t port, ClientSocket* delegate, std::uint32_t timeoutMs);
  // The same on the one local address given in numeric form (IPv4 dotted or IPv6); false
  // when it is not one.
  bool Listen(const char* localAddress, std::uint16_t port, ClientSocket* delegate,
              std::uint32_t timeoutMs);
  // From the next Listen on, only connections from this numeric address are served (an
  // empty text: any address).
  bool AcceptOnly(const std::string& peerAddress);
  void Close();
  bool LocalAddress(std::string* address, std::uint16_t* port) const;
  std::uint16_t Port() const { return port_; }
  // Waits up to timeoutMs for the first connection handed to the delegate since Listen;
  // returns at once when it has come.
  bool WaitAccepted(int timeoutMs);

 private:
  class AcceptThread : public SocketThread {
   public:
    AcceptThread(ListenSocket* owner, SocketWaits* waits) : SocketThread(waits), owner_(owner) {}

   protected:
    void OnStop() override { SignalWake(owner_->wake_.load()); }

   private:
    ListenSocket* owner_;
  };

  bool ListenOn(const IpAddress& local, std::uint16_t port, ClientSocket* delegate,
                std::uint32_t timeoutMs);
  static int AcceptProcedure(void* data);
  void AcceptLoop();
  bool IsCancelled() const { return stopEvent_.load(std::memory_order_acquire); }

  std::atomic<SocketHandle> socket_{kInvalidSocket};
  std::atomic<SocketHandle> wake_{kInvalidSocket};
  std::uint16_t port_ = 0;
  AcceptThread thread_;
  ClientSocket* delegate_ = nullptr;
  std::atomic<bool> stopEvent_{false};
  std::mutex acceptedLock_;
  std::condition_variable acceptedChanged_;
  bool accepted_ = false;
  bool started_ = false;
  // Family 0 for any.
  IpAddress allowedPeer_;
};
