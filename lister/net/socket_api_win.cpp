// Winsock behind socket_api.h: the calls that differ from BSD sockets' (the shared ones are in
// socket_api_bsd.cpp).

#include "lister/net/socket_system.h"

// It asks for Winsock 2.2 and returns WSAStartup's error code, which ListenSocket prints; each
// successful start is counted and matched by NetCleanup.
int NetStartup() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data);
}

void NetCleanup() {
  WSACleanup();
}

SocketHandle OpenStreamSocket(int family) {
  SOCKET socket = ::socket(family == 6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  return socket == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(socket);
}

// The wake handle is bound to an ephemeral port on loopback, and getsockname reads that port back
// so connect can aim at the socket itself. A datagram it sends therefore arrives on itself and
// makes select report it readable.
SocketHandle OpenWakeHandle() {
  SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (socket == INVALID_SOCKET) return kInvalidSocket;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  u_long nonBlocking = 1;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
    ::closesocket(socket);
    return kInvalidSocket;
  }
  return static_cast<SocketHandle>(socket);
}

void SignalWake(SocketHandle wake) {
  ::send(Native(wake), "w", 1, 0);
}

void DrainWake(SocketHandle wake) {
  char drain[64];
  // Each recv takes one datagram; the loop ends when the empty non-blocking socket reports
  // would-block, or on any error.
  while (::recv(Native(wake), drain, sizeof drain, 0) > 0) {
  }
}

void CloseWakeHandle(SocketHandle wake) {
  if (wake != kInvalidSocket) ::closesocket(Native(wake));
}

void CloseSocketHandle(SocketHandle socket) {
  if (socket != kInvalidSocket) ::closesocket(Native(socket));
}

SocketHandle AcceptConnection(SocketHandle socket, IpAddress* peer) {
  sockaddr_storage from{};
  int length = sizeof from;
  SOCKET accepted = ::accept(Native(socket), reinterpret_cast<sockaddr*>(&from), &length);
  if (peer != nullptr && (accepted == INVALID_SOCKET ||
                          !FromNative(reinterpret_cast<sockaddr*>(&from), peer, nullptr))) {
    *peer = IpAddress();
  }
  return accepted == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(accepted);
}

void ApplyTimeout(SocketHandle socket, std::uint32_t timeoutMs) {
  // Winsock takes the time-out as a DWORD of milliseconds rather than a timeval, so 2500 is passed
  // as 2500.
  if (timeoutMs <= 1000) return;
  DWORD time = timeoutMs;
  BOOL on = TRUE;
  const char* value = reinterpret_cast<const char*>(&time);
  if (::setsockopt(Native(socket), SOL_SOCKET, SO_RCVTIMEO, value, sizeof time) != 0) return;
  if (::setsockopt(Native(socket), SOL_SOCKET, SO_SNDTIMEO, value, sizeof time) != 0) return;
  ::setsockopt(Native(socket), SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on),
               sizeof on);
}

bool WaitReadable(SocketHandle first, SocketHandle second, int timeoutMs, bool* firstReady,
                  bool* secondReady) {
  fd_set readable;
  fd_set failed;
  FD_ZERO(&readable);
  FD_ZERO(&failed);
  if (first != kInvalidSocket) {
    FD_SET(Native(first), &readable);
    // Each handle also goes in the exception set, and a hit in either set marks it ready, to match
    // the POSIX version that counts errors as ready.
    FD_SET(Native(first), &failed);
  }
  if (second != kInvalidSocket) {
    FD_SET(Native(second), &readable);
    FD_SET(Native(second), &failed);
  }
  timeval time{};
  time.tv_sec = timeoutMs / 1000;
  // Milliseconds are split into a timeval: 250 gives 0 s and 250000 µs.
  time.tv_usec = (timeoutMs % 1000) * 1000;
  *firstReady = false;
  *secondReady = false;
  // Winsock ignores the first argument. Unlike the POSIX version, any SOCKET_ERROR returns false,
  // with no exception for interruption.
  if (::select(0, &readable, nullptr, &failed, &time) == SOCKET_ERROR) return false;
  if (first != kInvalidSocket) {
    *firstReady = FD_ISSET(Native(first), &readable) || FD_ISSET(Native(first), &failed);
  }
  if (second != kInvalidSocket) {
    *secondReady = FD_ISSET(Native(second), &readable) || FD_ISSET(Native(second), &failed);
  }
  return true;
}

bool BytesWaiting(SocketHandle socket, std::size_t* count) {
  u_long waiting = 0;
  if (::ioctlsocket(Native(socket), FIONREAD, &waiting) != 0) {
    // The comma expression sets *count to 0 and yields true when the error is would-block; other
    // errors give false.
    return WSAGetLastError() == WSAEWOULDBLOCK && (*count = 0, true);
  }
  *count = waiting;
  return true;
}

int ReceiveBytes(SocketHandle socket, char* buffer, int size) {
  // The result is returned as it is, with no retry loop.
  return ::recv(Native(socket), buffer, size, 0);
}

int PeekByte(SocketHandle socket) {
  char byte;
  // The peeked byte stays queued; 0 means the peer closed in order.
  return ::recv(Native(socket), &byte, 1, MSG_PEEK);
}

int SendBytes(SocketHandle socket, const char* data, int size) {
  return ::send(Native(socket), data, size, 0);
}

int SendBytesNow(SocketHandle socket, const char* data, int size) {
  // Winsock has no per-call non-blocking send: a socket that select reports writable has
  // room for at least a small write such as one command line.
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(Native(socket), &writable);
  timeval none{};
  // A zero timeval makes select only poll; a result of 0 means there is no room now, which maps to
  // the 0 the header promises.
  int ready = ::select(0, nullptr, &writable, nullptr, &none);
  if (ready == SOCKET_ERROR) return -1;
  if (ready == 0) return 0;
  // The result is send's count, or SOCKET_ERROR (-1), which counts as negative.
  return ::send(Native(socket), data, size, 0);
}

bool LastErrorIsTransient() {
  // WSAGetLastError has to be read right after the failing call, before another Winsock call
  // replaces the code.
  int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINTR;
}
