// The calls of socket_api.h that BSD sockets and Winsock make the same way.

#include <cstring>
#include <string>

#include "lister/net/socket_system.h"

// Ends both directions; the handle stays open and still has to be closed with CloseSocketHandle.
void ShutdownSocket(SocketHandle socket) {
  ::shutdown(Native(socket), kShutdownBoth);
}

namespace {

// The system's form of an address and port; its length, 0 for a family it does not know.
NativeLength ToNative(const IpAddress& address, std::uint16_t port, sockaddr_storage* out) {
  *out = sockaddr_storage{};
  // The storage is zeroed first, so the padding and the IPv6 flow and scope fields are 0. Only 4
  // bytes are copied for IPv4, and htons puts the port in network order: 21 becomes the bytes 0x00
  // 0x15.
  if (address.family == 4) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(out);
    v4->sin_family = AF_INET;
    std::memcpy(&v4->sin_addr, address.bytes, 4);
    v4->sin_port = htons(port);
    return sizeof(sockaddr_in);
  }
  if (address.family == 6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(out);
    v6->sin6_family = AF_INET6;
    std::memcpy(&v6->sin6_addr, address.bytes, 16);
    v6->sin6_port = htons(port);
    return sizeof(sockaddr_in6);
  }
  // A length of 0 makes ConnectTo and BindAndListen fail without calling the system.
  return 0;
}

}  // namespace

// The output is cleared first, so an IPv4 result has zeros in bytes 4 to 15 and compares equal on
// its first 4 bytes alone; port is optional.
bool FromNative(const sockaddr* from, IpAddress* address, std::uint16_t* port) {
  *address = IpAddress();
  if (from->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(from);
    address->family = 4;
    std::memcpy(address->bytes, &v4->sin_addr, 4);
    if (port != nullptr) *port = ntohs(v4->sin_port);
    return true;
  }
  if (from->sa_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(from);
    address->family = 6;
    std::memcpy(address->bytes, &v6->sin6_addr, 16);
    if (port != nullptr) *port = ntohs(v6->sin6_port);
    return true;
  }
  // Any other family, such as a Unix-domain address, gives false with family 0.
  return false;
}

bool ParseAddress(const char* text, IpAddress* address) {
  *address = IpAddress();
  if (::inet_pton(AF_INET, text, address->bytes) == 1) {
    address->family = 4;
    return true;
  }
  if (::inet_pton(AF_INET6, text, address->bytes) == 1) {
    address->family = 6;
    return true;
  }
  return false;
}

namespace {

// The host without the brackets an IPv6 address has in URLs ("[::1]").
std::string Unbracketed(const char* host) {
  std::string name(host);
  // The size check leaves "[]" as it is; "[::1]" becomes "::1".
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
    name = name.substr(1, name.size() - 2);
  }
  return name;
}

}  // namespace

bool ParseHostAddress(const char* host, IpAddress* address) {
  return ParseAddress(Unbracketed(host).c_str(), address);
}

int ResolveHost(const char* host, IpAddress* found, int max) {
  if (max <= 0) return 0;
  std::string name = Unbracketed(host);
  // A numeric address skips the resolver and always yields exactly one entry.
  if (ParseAddress(name.c_str(), &found[0])) return 1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // Any getaddrinfo failure reports no addresses.
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) return 0;
  int count = 0;
  // Entries of an unknown family are skipped without using a slot, and the walk stops after max
  // entries.
  for (addrinfo* at = list; at != nullptr && count < max; at = at->ai_next) {
    if (FromNative(at->ai_addr, &found[count], nullptr)) ++count;
  }
  ::freeaddrinfo(list);
  return count;
}

bool ConnectTo(SocketHandle socket, const IpAddress& address, std::uint16_t port) {
  sockaddr_storage peer;
  NativeLength length = ToNative(address, port, &peer);
  if (length == 0) return false;
  int result;
  do {
    result = ::connect(Native(socket), reinterpret_cast<sockaddr*>(&peer), length);
  } while (result != 0 && CallInterrupted());
  return result == 0;
}

bool BindAndListen(SocketHandle socket, const IpAddress& address, std::uint16_t port) {
  sockaddr_storage local;
  NativeLength length = ToNative(address, port, &local);
  // The calls short-circuit: listen runs only after a successful bind, with the system's largest
  // backlog.
  return length != 0 && ::bind(Native(socket), reinterpret_cast<sockaddr*>(&local), length) == 0 &&
         ::listen(Native(socket), SOMAXCONN) == 0;
}

namespace {

// With text null only the port is delivered; the inet_ntop family follows the family FromNative
// set.
bool Endpoint(const sockaddr_storage& end, char* text, std::size_t room, std::uint16_t* port) {
  IpAddress address;
  if (!FromNative(reinterpret_cast<const sockaddr*>(&end), &address, port)) return false;
  return text == nullptr || ::inet_ntop(address.family == 4 ? AF_INET : AF_INET6, address.bytes,
                                        text, static_cast<NativeLength>(room)) != nullptr;
}

}  // namespace

bool LocalEndpoint(SocketHandle socket, char* dotted, std::size_t room, std::uint16_t* port) {
  sockaddr_storage local{};
  // The length is in and out: getsockname gets the room available and gives back the size it used.
  NativeLength length = sizeof local;
  if (::getsockname(Native(socket), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return false;
  }
  return Endpoint(local, dotted, room, port);
}

bool PeerEndpoint(SocketHandle socket, char* dotted, std::size_t room, std::uint16_t* port) {
  sockaddr_storage peer{};
  NativeLength length = sizeof peer;
  if (::getpeername(Native(socket), reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
    return false;
  }
  return Endpoint(peer, dotted, room, port);
}

void SetLingerSeconds(SocketHandle socket, int seconds) {
  linger value{};
  value.l_onoff = 1;
  // The cast uses decltype because l_linger has different types under Winsock and POSIX.
  value.l_linger = static_cast<decltype(value.l_linger)>(seconds);
  ::setsockopt(Native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&value),
               sizeof value);
}
