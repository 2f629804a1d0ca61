// The calls of socket_api.h that BSD sockets and Winsock make the same way.

#include "lister/net/socket_system.h"

void ShutdownSocket(SocketHandle socket) {
  ::shutdown(Native(socket), kShutdownBoth);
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

bool ResolveDotted(const char* dotted, std::uint32_t* address) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, dotted, &parsed) != 1) return false;
  *address = parsed.s_addr;
  return true;
}

bool ConnectIPv4(SocketHandle socket, std::uint32_t address, std::uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = address;
  peer.sin_port = htons(port);
  int result;
  do {
    result = ::connect(Native(socket), reinterpret_cast<sockaddr*>(&peer), sizeof peer);
  } while (result != 0 && CallInterrupted());
  return result == 0;
}

bool BindAndListen(SocketHandle socket, std::uint32_t address, std::uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = address;
  local.sin_port = htons(port);
  return ::bind(Native(socket), reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
         ::listen(Native(socket), SOMAXCONN) == 0;
}

namespace {

bool Endpoint(const sockaddr_in& end, char* dotted, std::size_t room, std::uint16_t* port) {
  if (dotted != nullptr && ::inet_ntop(AF_INET, &end.sin_addr, dotted, room) == nullptr) {
    return false;
  }
  if (port != nullptr) *port = ntohs(end.sin_port);
  return true;
}

}  // namespace

bool LocalEndpoint(SocketHandle socket, char* dotted, std::size_t room, std::uint16_t* port) {
  sockaddr_in local{};
  NativeLength length = sizeof local;
  if (::getsockname(Native(socket), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return false;
  }
  return Endpoint(local, dotted, room, port);
}

bool PeerEndpoint(SocketHandle socket, char* dotted, std::size_t room, std::uint16_t* port) {
  sockaddr_in peer{};
  NativeLength length = sizeof peer;
  if (::getpeername(Native(socket), reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
    return false;
  }
  return Endpoint(peer, dotted, room, port);
}

void SetLingerSeconds(SocketHandle socket, int seconds) {
  linger value{};
  value.l_onoff = 1;
  value.l_linger = static_cast<decltype(value.l_linger)>(seconds);
  ::setsockopt(Native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&value),
               sizeof value);
}
