/*
 * A scripted peer for the socket tests. ScriptPeer listens on a loopback port the system picks,
 * and its thread accepts one client within five seconds, runs the test's script on a PeerSession,
 * then closes the control socket and any data listener still open. PeerSession reads LF-ended
 * commands from the control socket, keeps bytes of unfinished lines in pending_, strips a trailing
 * CR and appends each command to the peer's list under the shared mutex. A data connection comes
 * from the listener PassiveReply opens or from the address a PORT line gave, and OpenData uses it
 * up. Commands joins the thread before copying, so it sees the whole script's commands.
 */
#include "script_peer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using PeerSocket = SOCKET;
using PeerLength = int;
static void CloseRaw(PeerSocket s) {
  closesocket(s);
}
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
using PeerSocket = int;
using PeerLength = socklen_t;
static void CloseRaw(PeerSocket s) {
  close(s);
}
#endif

#include <cstdio>
#include <cstdlib>

namespace {

// A failed socket or accept call returns -1 on POSIX or INVALID_SOCKET on Windows, and both
// convert to this same all-ones value, so such a socket reads as no socket.
constexpr std::uintptr_t kNone = ~std::uintptr_t{0};
// Longest a peer waits for its client before it gives up on the test.
constexpr int kPeerTimeoutMs = 5000;

PeerSocket Raw(std::uintptr_t s) {
  return static_cast<PeerSocket>(s);
}

// Bounds every blocking recv and send on the socket, so a script waiting on a silent client fails
// after five seconds instead of hanging the test. Windows takes milliseconds as a DWORD, POSIX a
// timeval (5 s, 0 µs).
void SetTimeouts(PeerSocket s) {
#ifdef _WIN32
  DWORD ms = kPeerTimeoutMs;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
#else
  timeval tv{kPeerTimeoutMs / 1000, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
#endif
}

// Port 0 lets the system choose a free port, which getsockname then reads back. Any failure aborts
// the whole process, because no test using the peer can go on without it.
std::uintptr_t ListenLoopback(std::uint16_t* port) {
  PeerSocket s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  PeerLength length = sizeof address;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 4) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::fprintf(stderr, "script peer: cannot listen\n");
    std::abort();
  }
  *port = ntohs(address.sin_port);
  return static_cast<std::uintptr_t>(s);
}

// Waits at most five seconds for a client. On timeout or select error it returns kNone without
// calling accept.
std::uintptr_t AcceptWithin(std::uintptr_t listener) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(Raw(listener), &readable);
  timeval tv{kPeerTimeoutMs / 1000, 0};
  if (select(static_cast<int>(Raw(listener)) + 1, &readable, nullptr, nullptr, &tv) <= 0) {
    return kNone;
  }
  PeerSocket s = accept(Raw(listener), nullptr, nullptr);
  SetTimeouts(s);
  return static_cast<std::uintptr_t>(s);
}

// Loops because send may take only part of the bytes. On error or timeout it stops without a
// report, so a short send shows only in what the client receives.
void SendAll(std::uintptr_t s, std::string_view bytes) {
  while (!bytes.empty()) {
    int sent = send(Raw(s), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace

// The function-local static runs WSAStartup once per process, however many peers are made.
void PeerSocketsStartup() {
#ifdef _WIN32
  static bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
#endif
}

// Example: pending_ "220 A\r\nUSER" returns "220 A" and keeps "USER" for the next call. A close,
// error or timeout returns false and leaves any partial line in pending_. line may be null.
bool PeerSession::ReadCommand(std::string* line) {
  for (;;) {
    std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string command = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!command.empty() && command.back() == '\r') command.pop_back();
      {
        std::lock_guard<std::mutex> hold(*lock_);
        commands_->push_back(command);
      }
      if (line != nullptr) *line = command;
      return true;
    }
    char buffer[4096];
    int got = recv(Raw(control_), buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

// A prefix match: "USER anonymous" passes for start "USER".
bool PeerSession::Expect(std::string_view start) {
  std::string line;
  return ReadCommand(&line) && line.compare(0, start.size(), start) == 0;
}

void PeerSession::Send(std::string_view bytes) {
  SendAll(control_, bytes);
}

void PeerSession::Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Example: port 50000 gives "195,80", since 195 * 256 = 49920 and 50000 - 49920 = 80.
std::string PeerSession::PassiveReply() {
  if (dataListener_ != kNone) CloseRaw(Raw(dataListener_));
  std::uint16_t port = 0;
  dataListener_ = ListenLoopback(&port);
  return "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
         std::to_string(port % 256) + ").\r\n";
}

bool PeerSession::TakePort(std::string_view line) {
  int h[4];
  int p[2];
  std::string text(line);
  if (std::sscanf(text.c_str(), "PORT %d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &p[0],
                  &p[1]) != 6) {
    return false;
  }
  activeHost_ = std::to_string(h[0]) + "." + std::to_string(h[1]) + "." + std::to_string(h[2]) +
                "." + std::to_string(h[3]);
  activePort_ = p[0] * 256 + p[1];
  return true;
}

// A passive listener wins if both are set. It is closed after one accept attempt, and an active
// address is used once, so each transfer needs a new PASV or PORT. With neither set it returns
// kNone.
std::uintptr_t PeerSession::OpenData() {
  std::uintptr_t data = kNone;
  if (dataListener_ != kNone) {
    data = AcceptWithin(dataListener_);
    CloseRaw(Raw(dataListener_));
    dataListener_ = kNone;
  } else if (activePort_ != 0) {
    PeerSocket s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(activePort_));
    inet_pton(AF_INET, activeHost_.c_str(), &address.sin_addr);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      CloseRaw(s);
      return kNone;
    }
    data = static_cast<std::uintptr_t>(s);
    activePort_ = 0;
  }
  return data;
}

void PeerSession::SendOn(std::uintptr_t data, std::string_view bytes) {
  SendAll(data, bytes);
}

void PeerSession::CloseData(std::uintptr_t data) {
  if (data != kNone) CloseRaw(Raw(data));
}

// Closing the data socket right after sending is what tells the client the data has ended.
bool PeerSession::SendData(std::string_view bytes) {
  std::uintptr_t data = OpenData();
  if (data == kNone) return false;
  SendAll(data, bytes);
  CloseRaw(Raw(data));
  return true;
}

// Needs PASV or PORT, then a command starting with LIST. The preliminary reply goes out before the
// data connection and 226 only after it is closed. Any other sequence returns false.
bool PeerSession::ServeList(std::string_view listing, std::string_view preliminary) {
  std::string line;
  if (!ReadCommand(&line)) return false;
  if (line == "PASV") {
    Send(PassiveReply());
  } else if (TakePort(line)) {
    Send("200 PORT command successful.\r\n");
  } else {
    return false;
  }
  if (!ReadCommand(&line) || line.rfind("LIST", 0) != 0) return false;
  Send(preliminary);
  if (!SendData(listing)) return false;
  Send("226 Transfer complete.\r\n");
  return true;
}

// Reads and records commands until the client closes or the receive timeout expires.
void PeerSession::DrainUntilClosed() {
  while (ReadCommand()) {
  }
}

void PeerSession::CloseControl() {
  if (control_ != kNone) CloseRaw(Raw(control_));
  control_ = kNone;
}

// The listener exists before the thread starts, so the port is known as soon as the constructor
// returns.
ScriptPeer::ScriptPeer(Script script) {
  PeerSocketsStartup();
  listener_ = ListenLoopback(&port_);
  thread_ = std::thread([this, script] {
    PeerSession session;
    session.commands_ = &commands_;
    session.lock_ = &lock_;
    session.control_ = AcceptWithin(listener_);
    if (session.control_ == kNone) return;
    script(session);
    session.CloseControl();
    if (session.dataListener_ != kNone) CloseRaw(Raw(session.dataListener_));
  });
}

// Joining first lets the script finish before the listener it accepted from is closed.
ScriptPeer::~ScriptPeer() {
  if (thread_.joinable()) thread_.join();
  CloseRaw(Raw(listener_));
}

std::vector<std::string> ScriptPeer::Commands() {
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> hold(lock_);
  return commands_;
}
