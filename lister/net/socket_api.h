#pragma once
// The thin portable face of the system's stream sockets: BSD sockets on Linux, Winsock on
// Windows (socket_api_posix.cpp and socket_api_win.cpp), IPv4 and IPv6 alike. Every call
// returns a plain result; none throws and none keeps state of its own.

#include <cstddef>
#include <cstdint>

using SocketHandle = std::uintptr_t;
inline constexpr SocketHandle kInvalidSocket = ~SocketHandle{0};

// An IPv4 or IPv6 address: family 4 (the first 4 bytes) or 6 (all 16), network byte order;
// family 0 for none. All bytes 0 is the family's "any" address.
struct IpAddress {
  int family = 0;
  unsigned char bytes[16] = {};
  bool operator==(const IpAddress&) const = default;
};

// Starts and releases the system's socket library; counted, one pair per socket object.
// NetStartup returns 0 or the system's error code.
int NetStartup();
void NetCleanup();

// A stream socket of the address family (4 or 6).
SocketHandle OpenStreamSocket(int family);
// A handle that WaitReadable can wait on beside a socket, to wake a waiting thread:
// SignalWake makes it readable, DrainWake clears it. An eventfd on Linux; on Windows, where
// select takes only sockets, a datagram socket on 127.0.0.1 connected to itself.
SocketHandle OpenWakeHandle();
void SignalWake(SocketHandle wake);
void DrainWake(SocketHandle wake);
void CloseWakeHandle(SocketHandle wake);
void CloseSocketHandle(SocketHandle socket);
void ShutdownSocket(SocketHandle socket);

// The addresses of host, at most max of them into found, in the order the system prefers
// (IPv6 and IPv4 alike); a numeric address (dotted, or IPv6 with or without brackets) is
// taken as it is, without asking the resolver. Returns how many; 0 when none.
int ResolveHost(const char* host, IpAddress* found, int max);
// A numeric address only (IPv4 dotted or IPv6), never the resolver; false for anything else.
bool ParseAddress(const char* text, IpAddress* address);
// A numeric host as URLs write it: dotted, or IPv6 with or without brackets.
bool ParseHostAddress(const char* host, IpAddress* address);
bool ConnectTo(SocketHandle socket, const IpAddress& address, std::uint16_t port);
// Binds to the local address (its family's; all bytes 0 for any) and the port (0: the
// system chooses) and listens.
bool BindAndListen(SocketHandle socket, const IpAddress& address, std::uint16_t port);
// Accepts one connection; peer, when given, receives its address.
SocketHandle AcceptConnection(SocketHandle socket, IpAddress* peer);
// The local end of a socket: numeric address (at least 46 bytes of room: IPv6) and port.
bool LocalEndpoint(SocketHandle socket, char* dotted, std::size_t room, std::uint16_t* port);
// The remote end of a connected socket, in the same form.
bool PeerEndpoint(SocketHandle socket, char* dotted, std::size_t room, std::uint16_t* port);

// Time-outs above 1000 ms set the receive and send time-outs and keep-alive; smaller ones
// change nothing. Failures are ignored.
void ApplyTimeout(SocketHandle socket, std::uint32_t timeoutMs);
void SetLingerSeconds(SocketHandle socket, int seconds);

// Waits up to timeoutMs until `first` or `second` (either may be kInvalidSocket) is
// readable or has an error pending. Returns false only when the wait itself failed.
bool WaitReadable(SocketHandle first, SocketHandle second, int timeoutMs, bool* firstReady,
                  bool* secondReady);
// Bytes waiting to be read (FIONREAD); false on an error.
bool BytesWaiting(SocketHandle socket, std::size_t* count);

// recv/send without signals. Results as the system's: count, 0 at an orderly close,
// negative on an error; ReceiveErrorIsTransient tells whether that error may pass.
int ReceiveBytes(SocketHandle socket, char* buffer, int size);
int PeekByte(SocketHandle socket);
int SendBytes(SocketHandle socket, const char* data, int size);
// Sends what the socket takes at once without waiting for buffer space: the count sent,
// 0 when nothing could be sent now, negative on an error.
int SendBytesNow(SocketHandle socket, const char* data, int size);
bool LastErrorIsTransient();
