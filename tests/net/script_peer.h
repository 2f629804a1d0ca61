#pragma once
// A scripted TCP peer on 127.0.0.1 for protocol tests: it accepts one connection and runs
// the test's script against it on a thread of its own, with plain blocking sockets of its
// own (not the code under test). Every line the client sends is recorded. Every wait is
// bounded, so a broken client fails a test instead of hanging it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class PeerSession {
 public:
  // Reads one line up to "\n" and records it without its "\r\n"; false when the client
  // closed or went silent for the peer's time-out.
  bool ReadCommand(std::string* line = nullptr);
  // Reads a command and, when it starts with `start`, records it and returns true.
  bool Expect(std::string_view start);
  void Send(std::string_view bytes);
  void Pause(int milliseconds);
  // Passive data: opens a data listener and returns the 227 reply naming it.
  std::string PassiveReply();
  // Active data: takes the address of a "PORT h1,h2,h3,h4,p1,p2" line.
  bool TakePort(std::string_view line);
  // Opens the data connection: accepted for passive, connected for active; ~0 on failure.
  std::uintptr_t OpenData();
  void SendOn(std::uintptr_t data, std::string_view bytes);
  void CloseData(std::uintptr_t data);
  // Sends bytes on a new data connection and closes it.
  bool SendData(std::string_view bytes);
  // Answers PASV/PORT, LIST (150, the listing, 226) once. False when the client sent
  // something else.
  bool ServeList(std::string_view listing, std::string_view preliminary = "150 Here it comes\r\n");
  // Reads and records lines until the client closes.
  void DrainUntilClosed();
  void CloseControl();

 private:
  friend class ScriptPeer;
  std::uintptr_t control_ = ~std::uintptr_t{0};
  std::uintptr_t dataListener_ = ~std::uintptr_t{0};
  std::string activeHost_;
  int activePort_ = 0;
  std::string pending_;
  std::vector<std::string>* commands_ = nullptr;
  std::mutex* lock_ = nullptr;
};

class ScriptPeer {
 public:
  using Script = std::function<void(PeerSession&)>;
  explicit ScriptPeer(Script script);
  ~ScriptPeer();
  std::uint16_t Port() const { return port_; }
  // Waits for the script to end and returns the lines the client sent.
  std::vector<std::string> Commands();

 private:
  std::uintptr_t listener_ = ~std::uintptr_t{0};
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> commands_;
};

// Opens and closes the platform's socket library for test code that uses raw sockets.
void PeerSocketsStartup();
