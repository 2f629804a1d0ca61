// BSD sockets behind socket_api.h.

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "lister/net/socket_api.h"

namespace {

int Fd(SocketHandle socket) {
  return static_cast<int>(socket);
}

}  // namespace

int NetStartup() {
  return 0;
}
void NetCleanup() {}

SocketHandle OpenStreamSocket() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return fd < 0 ? kInvalidSocket : static_cast<SocketHandle>(fd);
}

SocketHandle OpenWakeHandle() {
  int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd < 0 ? kInvalidSocket : static_cast<SocketHandle>(fd);
}

void SignalWake(SocketHandle wake) {
  std::uint64_t one = 1;
  ssize_t written = ::write(Fd(wake), &one, sizeof one);
  (void)written;  // a counter already signalled stays signalled
}

void DrainWake(SocketHandle wake) {
  std::uint64_t count;
  ssize_t taken = ::read(Fd(wake), &count, sizeof count);
  (void)taken;
}

void CloseWakeHandle(SocketHandle wake) {
  if (wake != kInvalidSocket) ::close(Fd(wake));
}

void CloseSocketHandle(SocketHandle socket) {
  if (socket != kInvalidSocket) ::close(Fd(socket));
}

void ShutdownSocket(SocketHandle socket) {
  ::shutdown(Fd(socket), SHUT_RDWR);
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
  int result;
  do {
    result = ::connect(Fd(socket), reinterpret_cast<sockaddr*>(&peer), sizeof peer);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool BindAndListen(SocketHandle socket, std::uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  return ::bind(Fd(socket), reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
         ::listen(Fd(socket), SOMAXCONN) == 0;
}

SocketHandle AcceptConnection(SocketHandle socket) {
  int fd;
  do {
    fd = ::accept4(Fd(socket), nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kInvalidSocket : static_cast<SocketHandle>(fd);
}

bool LocalEndpoint(SocketHandle socket, char* dotted, std::size_t room, std::uint16_t* port) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&local), &length) != 0) return false;
  if (dotted != nullptr &&
      ::inet_ntop(AF_INET, &local.sin_addr, dotted, static_cast<socklen_t>(room)) == nullptr) {
    return false;
  }
  if (port != nullptr) *port = ntohs(local.sin_port);
  return true;
}

void ApplyTimeout(SocketHandle socket, std::uint32_t timeoutMs) {
  if (timeoutMs <= 1000) return;
  timeval time{};
  time.tv_sec = timeoutMs / 1000;
  time.tv_usec = (timeoutMs % 1000) * 1000;
  int on = 1;
  if (::setsockopt(Fd(socket), SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time) != 0) return;
  if (::setsockopt(Fd(socket), SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time) != 0) return;
  ::setsockopt(Fd(socket), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

void SetLingerSeconds(SocketHandle socket, int seconds) {
  linger value{};
  value.l_onoff = 1;
  value.l_linger = seconds;
  ::setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

bool WaitReadable(SocketHandle first, SocketHandle second, int timeoutMs, bool* firstReady,
                  bool* secondReady) {
  pollfd fds[2];
  nfds_t count = 0;
  int firstIndex = -1;
  int secondIndex = -1;
  if (first != kInvalidSocket) {
    firstIndex = static_cast<int>(count);
    fds[count++] = pollfd{Fd(first), POLLIN, 0};
  }
  if (second != kInvalidSocket) {
    secondIndex = static_cast<int>(count);
    fds[count++] = pollfd{Fd(second), POLLIN, 0};
  }
  *firstReady = false;
  *secondReady = false;
  int result = ::poll(fds, count, timeoutMs);
  if (result < 0) return errno == EINTR;
  if (firstIndex >= 0) *firstReady = fds[firstIndex].revents != 0;
  if (secondIndex >= 0) *secondReady = fds[secondIndex].revents != 0;
  return true;
}

bool BytesWaiting(SocketHandle socket, std::size_t* count) {
  int waiting = 0;
  if (::ioctl(Fd(socket), FIONREAD, &waiting) != 0 || waiting < 0) return false;
  *count = static_cast<std::size_t>(waiting);
  return true;
}

int ReceiveBytes(SocketHandle socket, char* buffer, int size) {
  ssize_t result;
  do {
    result = ::recv(Fd(socket), buffer, static_cast<std::size_t>(size), MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}

int PeekByte(SocketHandle socket) {
  char byte;
  ssize_t result;
  do {
    result = ::recv(Fd(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}

int SendBytes(SocketHandle socket, const char* data, int size) {
  ssize_t result;
  do {
    result = ::send(Fd(socket), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
  } while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}

int SendBytesNow(SocketHandle socket, const char* data, int size) {
  ssize_t result;
  do {
    result = ::send(Fd(socket), data, static_cast<std::size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return static_cast<int>(result);
}

bool LastErrorIsTransient() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
