// Winsock behind socket_api.h.

#include <winsock2.h>
#include <ws2tcpip.h>

#include "lister/net/socket_api.h"

namespace {

SOCKET Sock(SocketHandle socket) {
  return static_cast<SOCKET>(socket);
}

}  // namespace

int NetStartup() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data);
}

void NetCleanup() {
  WSACleanup();
}

SocketHandle OpenStreamSocket() {
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
  return socket == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(socket);
}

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
  ::send(Sock(wake), "w", 1, 0);
}

void DrainWake(SocketHandle wake) {
  char drain[64];
  while (::recv(Sock(wake), drain, sizeof drain, 0) > 0) {
  }
}

void CloseWakeHandle(SocketHandle wake) {
  if (wake != kInvalidSocket) ::closesocket(Sock(wake));
}

void CloseSocketHandle(SocketHandle socket) {
  if (socket != kInvalidSocket) ::closesocket(Sock(socket));
}

void ShutdownSocket(SocketHandle socket) {
  ::shutdown(Sock(socket), SD_BOTH);
}

bool ResolveIPv4(const char* host, std::uint32_t* address) {
  in_addr dotted{};
  if (::inet_pton(AF_INET, host, &dotted) == 1) {
    *address = dotted.s_addr;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
  *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return true;
}

bool ConnectIPv4(SocketHandle socket, std::uint32_t address, std::uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = address;
  peer.sin_port = htons(port);
  return ::connect(Sock(socket), reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
}

bool BindAndListen(SocketHandle socket, std::uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  return ::bind(Sock(socket), reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
         ::listen(Sock(socket), SOMAXCONN) == 0;
}

SocketHandle AcceptConnection(SocketHandle socket) {
  SOCKET accepted = ::accept(Sock(socket), nullptr, nullptr);
  return accepted == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(accepted);
}

bool LocalEndpoint(SocketHandle socket, char* dotted, std::size_t room, std::uint16_t* port) {
  sockaddr_in local{};
  int length = sizeof local;
  if (::getsockname(Sock(socket), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return false;
  }
  if (dotted != nullptr && ::inet_ntop(AF_INET, &local.sin_addr, dotted, room) == nullptr) {
    return false;
  }
  if (port != nullptr) *port = ntohs(local.sin_port);
  return true;
}

void ApplyTimeout(SocketHandle socket, std::uint32_t timeoutMs) {
  if (timeoutMs <= 1000) return;
  DWORD time = timeoutMs;
  BOOL on = TRUE;
  const char* value = reinterpret_cast<const char*>(&time);
  if (::setsockopt(Sock(socket), SOL_SOCKET, SO_RCVTIMEO, value, sizeof time) != 0) return;
  if (::setsockopt(Sock(socket), SOL_SOCKET, SO_SNDTIMEO, value, sizeof time) != 0) return;
  ::setsockopt(Sock(socket), SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on),
               sizeof on);
}

void SetLingerSeconds(SocketHandle socket, int seconds) {
  linger value{};
  value.l_onoff = 1;
  value.l_linger = static_cast<u_short>(seconds);
  ::setsockopt(Sock(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&value),
               sizeof value);
}

bool WaitReadable(SocketHandle first, SocketHandle second, int timeoutMs, bool* firstReady,
                  bool* secondReady) {
  fd_set readable;
  fd_set failed;
  FD_ZERO(&readable);
  FD_ZERO(&failed);
  if (first != kInvalidSocket) {
    FD_SET(Sock(first), &readable);
    FD_SET(Sock(first), &failed);
  }
  if (second != kInvalidSocket) {
    FD_SET(Sock(second), &readable);
    FD_SET(Sock(second), &failed);
  }
  timeval time{};
  time.tv_sec = timeoutMs / 1000;
  time.tv_usec = (timeoutMs % 1000) * 1000;
  *firstReady = false;
  *secondReady = false;
  if (::select(0, &readable, nullptr, &failed, &time) == SOCKET_ERROR) return false;
  if (first != kInvalidSocket) {
    *firstReady = FD_ISSET(Sock(first), &readable) || FD_ISSET(Sock(first), &failed);
  }
  if (second != kInvalidSocket) {
    *secondReady = FD_ISSET(Sock(second), &readable) || FD_ISSET(Sock(second), &failed);
  }
  return true;
}

bool BytesWaiting(SocketHandle socket, std::size_t* count) {
  u_long waiting = 0;
  if (::ioctlsocket(Sock(socket), FIONREAD, &waiting) != 0) {
    return WSAGetLastError() == WSAEWOULDBLOCK && (*count = 0, true);
  }
  *count = waiting;
  return true;
}

int ReceiveBytes(SocketHandle socket, char* buffer, int size) {
  return ::recv(Sock(socket), buffer, size, 0);
}

int PeekByte(SocketHandle socket) {
  char byte;
  return ::recv(Sock(socket), &byte, 1, MSG_PEEK);
}

int SendBytes(SocketHandle socket, const char* data, int size) {
  return ::send(Sock(socket), data, size, 0);
}

int SendBytesNow(SocketHandle socket, const char* data, int size) {
  // Winsock has no per-call non-blocking send: a socket that select reports writable has
  // room for at least a small write such as one command line.
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(Sock(socket), &writable);
  timeval none{};
  int ready = ::select(0, nullptr, &writable, nullptr, &none);
  if (ready == SOCKET_ERROR) return -1;
  if (ready == 0) return 0;
  return ::send(Sock(socket), data, size, 0);
}

bool LastErrorIsTransient() {
  int error = WSAGetLastError();
  return error == WSAEWOULDBLOCK || error == WSAEINTR;
}
