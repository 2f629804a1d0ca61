#pragma once
// The thin portable face of the system's stream sockets: BSD sockets on Linux, Winsock on
// Windows (socket_api_posix.cpp and socket_api_win.cpp). Only IPv4, like the rest of the
// lister. Every call returns a plain result; none throws and none keeps state of its own.

#include <cstddef>
#include <cstdint>

using SocketHandle = std::uintptr_t;
inline constexpr SocketHandle kInvalidSocket = ~SocketHandle{0};

// Starts and releases the system's socket library; counted, one pair per socket object.
// NetStartup returns 0 or the system's error code.
int NetStartup();
void NetCleanup();

SocketHandle OpenStreamSocket();
// A handle that WaitReadable can wait on beside a socket, to wake a waiting thread:
// SignalWake makes it readable, DrainWake clears it. An eventfd on Linux; on Windows, where
// select takes only sockets, a datagram socket on 127.0.0.1 connected to itself.
SocketHandle OpenWakeHandle();
void SignalWake(SocketHandle wake);
void DrainWake(SocketHandle wake);
void CloseWakeHandle(SocketHandle wake);
void CloseSocketHandle(SocketHandle socket);
void ShutdownSocket(SocketHandle socket);

// A dotted address is taken as it is, without asking the resolver; otherwise the first IPv4
// address of the name. The address is in network byte order.
bool ResolveIPv4(const char* host, std::uint32_t* address);
// A dotted address only, never the resolver; false for anything else.
bool ResolveDotted(const char* dotted, std::uint32_t* address);
bool ConnectIPv4(SocketHandle socket, std::uint32_t address, std::uint16_t port);
// Binds to the local address (network byte order; 0 for any) and the port (0: the system
// chooses) and listens.
bool BindAndListen(SocketHandle socket, std::uint32_t address, std::uint16_t port);
// Accepts one connection; peer, when given, receives its IPv4 address (network byte order).
SocketHandle AcceptConnection(SocketHandle socket, std::uint32_t* peer);
// The local end of a socket: dotted address (at least 16 bytes of room) and port.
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
