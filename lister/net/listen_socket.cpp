/*
 * Accepts incoming TCP connections on a background thread and hands each one to a delegate
 * ClientSocket. ListenOn closes any earlier listener, opens the listening socket and a wake
 * handle, publishes both through atomics, and then starts the thread that runs AcceptLoop. Close
 * raises stopEvent_ and stops the thread, whose OnStop signals the wake handle, and only then
 * closes both handles. The loop turns away peers other than allowedPeer_. When the delegate takes
 * a socket, the loop sets accepted_ under acceptedLock_, and WaitAccepted waits for that.
 */
#include "lister/net/listen_socket.h"

// std::chrono durations come with <condition_variable>: <chrono> itself holds a literal
// that the GBK execution character set cannot encode.
#include <condition_variable>
#include <cstdio>

// started_ records whether NetStartup succeeded, so the destructor calls NetCleanup only to match
// a successful start; on failure the object is still built and only the stderr message reports it.
ListenSocket::ListenSocket(SocketWaits* waits) : thread_(this, waits) {
  int error = NetStartup();
  if (error != 0) std::fprintf(stderr, "WSAStartup failed with error %d\n", error);
  started_ = error == 0;
}

// Close runs before NetCleanup so the thread is stopped and the handles are closed while the
// socket library is still started.
ListenSocket::~ListenSocket() {
  Close();
  if (started_) NetCleanup();
}

// The filter is reset to family 0 first. ParseAddress clears its output before parsing, so a text
// that does not parse also leaves family 0: any peer is then served, though the call returns
// false.
bool ListenSocket::AcceptOnly(const std::string& peerAddress) {
  allowedPeer_ = IpAddress();
  return peerAddress.empty() || ParseAddress(peerAddress.c_str(), &allowedPeer_);
}

// A null or non-numeric address fails here, before ListenOn closes the listener that is already
// running.
bool ListenSocket::Listen(const char* localAddress, std::uint16_t port, ClientSocket* delegate,
                          std::uint32_t timeoutMs) {
  IpAddress local;
  if (localAddress == nullptr || !ParseAddress(localAddress, &local)) return false;
  return ListenOn(local, port, delegate, timeoutMs);
}

// Family 4 with all bytes zero is the IPv4 "any" address, so this overload listens on IPv4 only.
bool ListenSocket::Listen(std::uint16_t port, ClientSocket* delegate, std::uint32_t timeoutMs) {
  IpAddress any;
  any.family = 4;
  return ListenOn(any, port, delegate, timeoutMs);
}

bool ListenSocket::ListenOn(const IpAddress& local, std::uint16_t port, ClientSocket* delegate,
                            std::uint32_t timeoutMs) {
  // Stops any earlier accept thread before delegate_ and port_ change under it.
  Close();
  port_ = port;
  delegate_ = delegate;
  {
    std::lock_guard<std::mutex> hold(acceptedLock_);
    // Resetting accepted_ makes WaitAccepted wait for a connection from this Listen, not an
    // earlier one.
    accepted_ = false;
  }
  SocketHandle socket = OpenStreamSocket(local.family);
  if (socket == kInvalidSocket) return false;
  ApplyTimeout(socket, timeoutMs);
  SocketHandle wake = OpenWakeHandle();
  std::uint16_t assigned = 0;
  if (wake == kInvalidSocket || !BindAndListen(socket, local, port) ||
      !LocalEndpoint(socket, nullptr, 0, &assigned)) {
    CloseWakeHandle(wake);
    CloseSocketHandle(socket);
    return false;
  }
  port_ = assigned;
  // Both handles are stored before the thread starts, because AcceptLoop loads them once at its
  // start and OnStop signals wake_.
  socket_.store(socket);
  wake_.store(wake);
  thread_.SetProcedure(&ListenSocket::AcceptProcedure, this);
  if (!thread_.Start()) {
    // The atomics are cleared before the handles are closed, so LocalAddress and a later Close
    // never see handles that are already closed.
    socket_.store(kInvalidSocket);
    wake_.store(kInvalidSocket);
    CloseWakeHandle(wake);
    CloseSocketHandle(socket);
    return false;
  }
  return true;
}

void ListenSocket::Close() {
  stopEvent_.store(true, std::memory_order_release);
  thread_.Stop();
  // The handles are exchanged out only after thread_.Stop, since the thread's OnStop signals the
  // wake handle still held in wake_.
  SocketHandle socket = socket_.exchange(kInvalidSocket);
  if (socket != kInvalidSocket) CloseSocketHandle(socket);
  SocketHandle wake = wake_.exchange(kInvalidSocket);
  CloseWakeHandle(wake);
  // Lowering the flag again keeps the next Listen's loop from leaving at its first check.
  stopEvent_.store(false, std::memory_order_release);
}

bool ListenSocket::LocalAddress(std::string* address, std::uint16_t* port) const {
  SocketHandle socket = socket_.load();
  if (socket == kInvalidSocket) return false;
  // 64 bytes is more than the 46 that LocalEndpoint needs for an IPv6 text.
  char dotted[64];
  if (!LocalEndpoint(socket, dotted, sizeof dotted, port)) return false;
  if (address != nullptr) address->assign(dotted);
  return true;
}

bool ListenSocket::WaitAccepted(int timeoutMs) {
  std::unique_lock<std::mutex> hold(acceptedLock_);
  // With a predicate, the wait returns at once if accepted_ is already true and ignores spurious
  // wake-ups; it is false when the time runs out first.
  return acceptedChanged_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                   [this] { return accepted_; });
}

int ListenSocket::AcceptProcedure(void* data) {
  static_cast<ListenSocket*>(data)->AcceptLoop();
  return 0;
}

void ListenSocket::AcceptLoop() {
  SocketHandle socket = socket_.load();
  SocketHandle wake = wake_.load();
  for (;;) {
    if (IsCancelled() || thread_.StopRequested()) return;
    bool readable = false;
    bool woken = false;
    // Each wait lasts at most kPollMs, so cancellation is checked again at least that often; a
    // failed wait ends the loop.
    if (!WaitReadable(socket, wake, SocketThread::kPollMs, &readable, &woken)) return;
    // The wake handle is drained so the next wait does not return at once.
    if (woken) DrainWake(wake);
    if (!readable) continue;
    IpAddress peer;
    SocketHandle accepted = AcceptConnection(socket, &peer);
    // An accept failure ends the loop.
    if (accepted == kInvalidSocket) return;
    // The defaulted == compares family and all 16 bytes; FromNative zeroes unused bytes, so IPv4
    // peers match on their first 4.
    if (allowedPeer_.family != 0 && !(peer == allowedPeer_)) {
      // Someone other than the server: not the data connection, whoever came first.
      CloseSocketHandle(accepted);
      continue;
    }
    if (thread_.StopRequested() || delegate_ == nullptr) {
      CloseSocketHandle(accepted);
      return;
    }
    // accepted_ is set only when the delegate takes the socket.
    if (delegate_->ServeAccepted(accepted)) {
      std::lock_guard<std::mutex> hold(acceptedLock_);
      accepted_ = true;
      acceptedChanged_.notify_all();
    }
  }
}
