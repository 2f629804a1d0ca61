/*
 * Runs one TCP connection on an I/O thread of its own. Connect or ServeAccepted hands a socket to
 * StartServing, which opens a wake handle and starts the thread. IoProcedure then runs Serve,
 * which waits for readability or a wake-up and calls the subclass hooks. Close and the destructor
 * stop the thread and release both handles, and serveLock_ keeps serving and closing from
 * overlapping.
 */
#include "lister/net/client_socket.h"

#include <cstdio>
#include <cstring>

namespace {

// Passed to the new thread on the heap because its procedure takes one pointer; IoProcedure copies
// it and frees it.
struct IoStart {
  SocketHandle socket;
  ClientSocket* owner;
};

}  // namespace

// A failed network start-up is reported, not fatal; started_ tells the destructor whether
// NetCleanup must balance it.
ClientSocket::ClientSocket(SocketWaits* waits) : waits_(waits), thread_(this, waits) {
  int error = NetStartup();
  if (error != 0) std::fprintf(stderr, "WSAStartup failed with error %d\n", error);
  started_ = error == 0;
}

ClientSocket::~ClientSocket() {
  Close();
  if (started_) NetCleanup();
}

bool ClientSocket::Connect(const char* host, std::uint16_t port, std::uint32_t timeoutMs) {
  Close();
  if (host == nullptr) return false;
  std::size_t length = std::strlen(host);
  if (length == 0 || length > kMaxHostLength) return false;
  host_.assign(host, length);
  // Each address of the name in the system's order, IPv6 or IPv4, until one connects.
  IpAddress addresses[kMaxAddresses];
  int count = ResolveHost(host_.c_str(), addresses, kMaxAddresses);
  for (int i = 0; i < count; ++i) {
    SocketHandle socket = OpenStreamSocket(addresses[i].family);
    if (socket == kInvalidSocket) continue;
    ApplyTimeout(socket, timeoutMs);
    // A failed connect closes that address's socket before the next address is tried; no address,
    // or none connecting, gives false.
    if (ConnectTo(socket, addresses[i], port)) {
      std::lock_guard<std::mutex> hold(serveLock_);
      return StartServing(socket);
    }
    CloseSocketHandle(socket);
  }
  return false;
}

bool ClientSocket::ServeAccepted(SocketHandle accepted) {
  std::lock_guard<std::mutex> hold(serveLock_);
  // The earlier thread and its wake handle go first, since StartServing replaces both.
  thread_.StopQuietly();
  ReleaseWake();
  return StartServing(accepted);
}

bool ClientSocket::StartServing(SocketHandle socket) {
  SocketHandle wake = OpenWakeHandle();
  if (wake == kInvalidSocket) {
    CloseSocketHandle(socket);
    return false;
  }
  wake_.store(wake);
  socket_.store(socket);
  // The pair is released by the thread; a start that failed releases it here.
  auto* start = new IoStart{socket, this};
  thread_.SetProcedure(&ClientSocket::IoProcedure, start);
  if (!thread_.Start()) {
    delete start;
    socket_.store(kInvalidSocket);
    CloseSocketHandle(socket);
    ReleaseWake();
    return false;
  }
  return true;
}

void ClientSocket::Close() {
  std::lock_guard<std::mutex> hold(serveLock_);
  stopEvent_.store(true, std::memory_order_release);
  // stopEvent_ is raised before the stop so hooks still running see a cancel, and lowered
  // afterwards so a later Connect starts uncancelled.
  thread_.Stop();
  SocketHandle socket = socket_.exchange(kInvalidSocket);
  if (socket != kInvalidSocket) CloseSocketHandle(socket);
  ReleaseWake();
  stopEvent_.store(false, std::memory_order_release);
}

void ClientSocket::ReleaseWake() {
  SocketHandle wake = wake_.exchange(kInvalidSocket);
  if (wake != kInvalidSocket) CloseWakeHandle(wake);
}

void ClientSocket::Wake() {
  SocketHandle wake = wake_.load(std::memory_order_acquire);
  if (wake != kInvalidSocket) SignalWake(wake);
}

bool ClientSocket::LocalAddress(std::string* address, std::uint16_t* port) const {
  SocketHandle socket = Socket();
  if (socket == kInvalidSocket) return false;
  char dotted[64];
  if (!LocalEndpoint(socket, dotted, sizeof dotted, port)) return false;
  if (address != nullptr) address->assign(dotted);
  return true;
}

bool ClientSocket::PeerAddress(std::string* address) const {
  SocketHandle socket = Socket();
  if (socket == kInvalidSocket) return false;
  char dotted[64];
  if (!PeerEndpoint(socket, dotted, sizeof dotted, nullptr)) return false;
  address->assign(dotted);
  return true;
}

int ClientSocket::IoProcedure(void* data) {
  IoStart start = *static_cast<IoStart*>(data);
  delete static_cast<IoStart*>(data);
  start.owner->Serve(start.socket);
  return 0;
}

// A socket that reads as readable but holds no byte was closed by the peer, or has failed.
bool ClientSocket::IsClosed(SocketHandle socket) {
  int result = PeekByte(socket);
  if (result > 0) return false;
  if (result == 0) return true;
  return !LastErrorIsTransient();
}

void ClientSocket::Serve(SocketHandle socket) {
  if (OnConnect(socket)) {
    SetLingerSeconds(socket, 1);
    for (;;) {
      // With no room the socket is left out of the wait, so only a wake-up or the poll interval
      // ends it; reading resumes after the owner makes room and calls Wake.
      std::size_t room = ReceiveRoom();
      bool readable = false;
      bool woken = false;
      if (!WaitReadable(room > 0 ? socket : kInvalidSocket, wake_.load(), SocketThread::kPollMs,
                        &readable, &woken)) {
        break;
      }
      if (woken) DrainWake(wake_.load());
      if (readable) {
        std::size_t waiting = 0;
        if (!BytesWaiting(socket, &waiting)) break;
        if (waiting == 0) {
          if (IsClosed(socket)) break;
        } else if (!OnReceive(waiting < room ? waiting : room)) {
          break;
        }
      }
      if (thread_.StopRequested()) break;
      if (!OnSend()) break;
      if (thread_.StopRequested()) break;
    }
    // Bytes already waiting when the loop ends are handed over once more, so data that arrived
    // with the close is not lost.
    std::size_t waiting = 0;
    if (ReceiveRoom() > 0 && BytesWaiting(socket, &waiting) && waiting > 0) {
      OnReceive(waiting < ReceiveRoom() ? waiting : ReceiveRoom());
    }
  }
  // OnClose runs while the socket is still open, so a subclass can send its last bytes; OnClosed
  // runs after it is closed.
  OnClose(socket);
  ShutdownSocket(socket);
  CloseSocketHandle(socket);
  OnClosed();
}
