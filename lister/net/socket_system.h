#pragma once
// The system's socket headers and the few names in which BSD sockets and Winsock differ,
// for the socket twins (socket_api_posix.cpp, socket_api_win.cpp) and the calls they share
// (socket_api_bsd.cpp). Not for use outside the socket layer's system files.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "lister/net/socket_api.h"

#ifdef _WIN32
using NativeSocket = SOCKET;
using NativeLength = int;
inline constexpr int kShutdownBoth = SD_BOTH;
inline bool CallInterrupted() {
  return WSAGetLastError() == WSAEINTR;
}
#else
using NativeSocket = int;
using NativeLength = socklen_t;
inline constexpr int kShutdownBoth = SHUT_RDWR;
inline bool CallInterrupted() {
  return errno == EINTR;
}
#endif

// An address of either family from the system's form; false for another family.
bool FromNative(const sockaddr* from, IpAddress* address, std::uint16_t* port);

inline NativeSocket Native(SocketHandle socket) {
  return static_cast<NativeSocket>(socket);
}
