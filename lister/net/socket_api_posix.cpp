// BSD sockets behind socket_api.h: the calls that differ from Winsock's (the shared ones are
// in socket_api_bsd.cpp).

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include "lister/net/socket_system.h"

// There is no library to start, so 0 is returned and ListenSocket treats startup as done.
int NetStartup() {
  return 0;
}
void NetCleanup() {}

SocketHandle OpenStreamSocket(int family) {
  // SOCK_CLOEXEC keeps the socket from passing to programs started with exec.
  int fd = ::socket(family == 6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return fd < 0 ? kInvalidSocket : static_cast<SocketHandle>(fd);
}

SocketHandle OpenWakeHandle() {
  // The counter starts at 0 and is readable while it is nonzero; EFD_NONBLOCK makes DrainWake
  // return rather than block when it is 0.
  int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd < 0 ? kInvalidSocket : static_cast<SocketHandle>(fd);
}

void SignalWake(SocketHandle wake) {
  std::uint64_t one = 1;
  // Each write adds 1 to the counter.
  ssize_t written = ::write(Native(wake), &one, sizeof one);
  (void)written;  // a counter already signalled stays signalled
}

void DrainWake(SocketHandle wake) {
  std::uint64_t count;
  // Without EFD_SEMAPHORE, one read returns the whole count and resets it to 0, so a single drain
  // clears any number of signals.
  ssize_t taken = ::read(Native(wake), &count, sizeof count);
  (void)taken;
}

void CloseWakeHandle(SocketHandle wake) {
  if (wake != kInvalidSocket) ::close(Native(wake));
}

void CloseSocketHandle(SocketHandle socket) {
  if (socket != kInvalidSocket) ::close(Native(socket));
}

SocketHandle AcceptConnection(SocketHandle socket, IpAddress* peer) {
  int fd;
  sockaddr_storage from{};
  do {
    // The length is reset on every try because accept4 overwrites it.
    socklen_t length = sizeof from;
    fd = ::accept4(Native(socket), reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // The peer is cleared on failure or for an unknown family, so callers never see an address left
  // over from before.
  if (peer != nullptr &&
      (fd < 0 || !FromNative(reinterpret_cast<sockaddr*>(&from), peer, nullptr))) {
    *peer = IpAddress();
  }
  return fd < 0 ? kInvalidSocket : static_cast<SocketHandle>(fd);
}

void ApplyTimeout(SocketHandle socket, std::uint32_t timeoutMs) {
  // Values of 1000 or less leave the socket as it is. For 2500, tv_sec is 2 and tv_usec is 500000.
  if (timeoutMs <= 1000) return;
  timeval time{};
  time.tv_sec = timeoutMs / 1000;
  time.tv_usec = (timeoutMs % 1000) * 1000;
  int on = 1;
  // It stops at the first failure, so keep-alive is set only once both time-outs took.
  if (::setsockopt(Native(socket), SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time) != 0) return;
  if (::setsockopt(Native(socket), SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time) != 0) return;
  ::setsockopt(Native(socket), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

bool WaitReadable(SocketHandle first, SocketHandle second, int timeoutMs, bool* firstReady,
                  bool* secondReady) {
  // Only valid handles go in the array; the indices remember where each one went. With none, poll
  // just sleeps for the time-out.
  pollfd fds[2];
  nfds_t count = 0;
  int firstIndex = -1;
  int secondIndex = -1;
  if (first != kInvalidSocket) {
    firstIndex = static_cast<int>(count);
    fds[count++] = pollfd{Native(first), POLLIN, 0};
  }
  if (second != kInvalidSocket) {
    secondIndex = static_cast<int>(count);
    fds[count++] = pollfd{Native(second), POLLIN, 0};
  }
  *firstReady = false;
  *secondReady = false;
  int result = ::poll(fds, count, timeoutMs);
  // EINTR counts as a wait that succeeded with nothing ready, so callers simply loop.
  if (result < 0) return errno == EINTR;
  // Any revents bit counts, including POLLHUP and POLLERR, so hang-ups and errors show as
  // readable.
  if (firstIndex >= 0) *firstReady = fds[firstIndex].revents != 0;
  if (secondIndex >= 0) *secondReady = fds[secondIndex].revents != 0;
  return true;
}

bool BytesWaiting(SocketHandle socket, std::size_t* count) {
  int waiting = 0;
  if (::ioctl(Native(socket), FIONREAD, &waiting) != 0 || waiting < 0) return false;
  *count = static_cast<std::size_t>(waiting);
  return true;
}

int ReceiveBytes(SocketHandle socket, char* buffer, int size) {
  ssize_t result;
  do {
    // MSG_DONTWAIT keeps the call from blocking; with nothing queued the result is negative with
    // EAGAIN, which LastErrorIsTransient reports as transient.
    result = ::recv(Native(socket), buffer, static_cast<std::size_t>(size), MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}

int PeekByte(SocketHandle socket) {
  char byte;
  ssize_t result;
  do {
    // The peeked byte stays queued; 0 means the peer closed in order.
    result = ::recv(Native(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}

int SendBytes(SocketHandle socket, const char* data, int size) {
  ssize_t result;
  do {
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
    result = ::send(Native(socket), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
  } while (result < 0 && errno == EINTR);
  return static_cast<int>(result);
}

int SendBytesNow(SocketHandle socket, const char* data, int size) {
  ssize_t result;
  do {
    result =
        ::send(Native(socket), data, static_cast<std::size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  // Would-block becomes 0, as the header promises; other errors stay negative.
  if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return static_cast<int>(result);
}

bool LastErrorIsTransient() {
  // It reads errno, so it has to run right after the failing call, before anything else can change
  // errno.
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
