/*
 * Shares a received-byte buffer and one pending outgoing line between the owner's thread and the
 * I/O thread under lock_, with changed_ notified when bytes arrive, a line is sent or the thread
 * ends. The owner sends through SendLine and reads through ReadBytes, ReadLine or ReadReplyLine,
 * each waiting in WaitCycle steps. The I/O thread fills the buffer in OnReceive, sends the pending
 * line in OnSend and pauses reading through ReceiveRoom. head_ marks taken bytes, so reads advance
 * it instead of erasing.
 */
#include "lister/net/line_socket.h"

// std::chrono durations come with <condition_variable>: <chrono> itself holds a literal
// that the GBK execution character set cannot encode.
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lister/net/socket_waits.h"

LineSocket::LineSocket(SocketWaits* waits) : ClientSocket(waits) {
  // Readers waiting for bytes learn at once that the connection has ended.
  Thread().SetDoneNotice([this] {
    std::lock_guard<std::mutex> hold(lock_);
    changed_.notify_all();
  });
}

LineSocket::~LineSocket() {
  Close();
}

bool LineSocket::WaitsCancelled() {
  return Waits() != nullptr && Waits()->IsCancelled();
}

bool LineSocket::IsCancelled() {
  return StopRequested() || WaitsCancelled();
}

bool LineSocket::IdleTooLong(std::chrono::steady_clock::time_point since) {
  if (idleTimeoutMs_ <= 0) return false;
  if (std::chrono::steady_clock::now() - since < std::chrono::milliseconds(idleTimeoutMs_)) {
    return false;
  }
  // timedOut_ is cleared at the start of each send and read, so TimedOut speaks only of the last
  // call.
  timedOut_ = true;
  return true;
}

void LineSocket::Consume(std::size_t count) {
  // Reading was paused while the buffer was full; once taking bytes brings it below the limit,
  // Wake lets the I/O thread read again.
  bool wasFull = Buffered() >= kMaxBuffered;
  head_ += count;
  if (head_ == received_.size()) {
    received_.clear();
    head_ = 0;
  }
  if (wasFull && Buffered() < kMaxBuffered) Wake();
}

bool LineSocket::SendLine(const char* text) {
  timedOut_ = false;
  std::size_t length = text == nullptr ? 0 : std::strlen(text);
  if (length > kMaxLineBytes) return false;
  std::unique_lock<std::mutex> hold(lock_);
  std::string sealed;
  if (tls_ != nullptr) {
    // Over TLS the line goes out as records, after whatever the channel queued before.
    if (tlsStatus_ != TlsStatus::kOpen || !tls_->Seal(std::string_view(text, length), &sealed)) {
      return false;
    }
    text = sealed.data();
    length = sealed.size();
  }
  std::size_t sent = 0;
  // A direct send is tried only with nothing pending ahead of it and no close under way, so bytes
  // cannot go out of order.
  if (pendingLine_.empty() && !closing_ && IsConnected() && length > 0) {
    // Sent here when the socket takes it at once: no hand-over to the I/O thread and back.
    int result = SendBytesNow(Socket(), text, static_cast<int>(length));
    if (result > 0) sent = static_cast<std::size_t>(result);
    if (sent == length) return true;
  }
  // Over TLS the unsent rest is appended after records the channel queued earlier; a plain line's
  // rest becomes the pending line.
  if (tls_ != nullptr) {
    pendingLine_.append(text + sent, length - sent);
  } else {
    pendingLine_.assign(text == nullptr ? "" : text + sent, length - sent);
  }
  hold.unlock();
  Wake();
  hold.lock();
  auto since = std::chrono::steady_clock::now();
  while (!pendingLine_.empty() && IsConnected() && !IsCancelled()) {
    if (IdleTooLong(since)) {
      // A peer that takes nothing: the line is dropped and the reply read after it fails.
      pendingLine_.clear();
      break;
    }
    WaitCycle(hold, [this] { return pendingLine_.empty(); });
  }
  return true;
}

int LineSocket::ReadBytes(char* buffer, int max) {
  timedOut_ = false;
  if (buffer == nullptr || max <= 0) return 0;
  std::unique_lock<std::mutex> hold(lock_);
  auto since = std::chrono::steady_clock::now();
  for (;;) {
    // Running is read before the buffer: the I/O thread appends its last bytes before it
    // ends, so a thread seen ended has nothing more to add.
    bool running = IsConnected();
    std::size_t count = Buffered();
    if (count > static_cast<std::size_t>(max)) count = static_cast<std::size_t>(max);
    if (count > 0) {
      std::memcpy(buffer, received_.data() + head_, count);
      Consume(count);
      return static_cast<int>(count);
    }
    // -1 comes only once the buffer is empty, so bytes that arrived before the end are still
    // returned first.
    if (!running || IdleTooLong(since)) return -1;
    if (IsCancelled()) return 0;
    WaitCycle(hold, [this] { return Buffered() > 0; });
    if (IsCancelled()) return 0;
  }
}

bool LineSocket::ReadLine(char* buffer, int max, std::size_t* storedCount) {
  timedOut_ = false;
  if (storedCount != nullptr) *storedCount = 0;
  if (buffer == nullptr || max == 0) return false;
  // A negative max keeps the line end in the stored text, which ReadReplyLine uses to tell a
  // complete piece from a cut one.
  bool keepEnd = max < 0;
  std::size_t limit = static_cast<std::size_t>(std::abs(max));
  std::size_t stored = 0;
  std::unique_lock<std::mutex> hold(lock_);
  auto since = std::chrono::steady_clock::now();
  for (;;) {
    bool running = IsConnected();
    bool ended = false;
    std::size_t at = head_;
    // Scans from head_ and consumes all scanned bytes afterwards, a line end that is not stored
    // included.
    while (!ended && stored < limit && at < received_.size()) {
      char c = received_[at];
      if (c == '\n') {
        ++at;
        if (keepEnd) buffer[stored++] = c;
        ended = true;
      } else if (c == '\r') {
        // With "226 Done\r" buffered, "226 Done" is stored and consumed and the call waits; the
        // later "\n" then stores "\n", completing "226 Done\n".
        if (at + 1 >= received_.size()) break;  // its follower has not arrived yet
        char follower = received_[at + 1];
        at += 2;
        if (keepEnd) buffer[stored++] = follower;
        ended = true;
      } else {
        buffer[stored++] = c;
        ++at;
      }
    }
    // Progress restarts the idle clock, so a line that trickles in slowly does not time out.
    if (at > head_) since = std::chrono::steady_clock::now();
    Consume(at - head_);
    buffer[stored] = '\0';
    if (storedCount != nullptr) *storedCount = stored;
    if (ended || stored == limit) return true;
    if (!running || IsCancelled() || IdleTooLong(since)) return false;
    WaitCycle(hold, [this] { return Buffered() > 0; });
    if (IsCancelled()) return false;
  }
}

bool LineSocket::ReadReplyLine(std::string* text) {
  text->clear();
  lineTooLong_ = false;
  std::vector<char> piece(kReplyPiece + 1);
  for (;;) {
    std::size_t length = 0;
    // Each piece keeps its line end, so a piece shorter than kReplyPiece or ending in "\n" closes
    // the line, while a full piece without one means more follows.
    bool read = ReadLine(piece.data(), -kReplyPiece, &length);
    text->append(piece.data(), length);
    if (!read) return false;
    if (length < static_cast<std::size_t>(kReplyPiece) || piece[length - 1] == '\n') break;
    // Checked after appending, so text can pass kMaxReplyLine by up to one piece before the call
    // fails.
    if (text->size() > kMaxReplyLine) {
      lineTooLong_ = true;
      return false;
    }
  }
  if (!text->empty() && text->back() == '\n') text->pop_back();
  return true;
}

bool LineSocket::OnSend() {
  std::lock_guard<std::mutex> hold(lock_);
  if (pendingLine_.empty()) return true;
  bool sent = true;
  std::size_t done = 0;
  // Sends until the whole pending line is out, a send fails or a cancel comes; the line is cleared
  // either way and the waiting sender is woken.
  while (done < pendingLine_.size() && !IsCancelled()) {
    int result = SendBytes(Socket(), pendingLine_.data() + done,
                           static_cast<int>(pendingLine_.size() - done));
    if (result <= 0) {
      sent = false;
      break;
    }
    done += static_cast<std::size_t>(result);
  }
  pendingLine_.clear();
  changed_.notify_all();
  return sent;
}

bool LineSocket::OnConnect(SocketHandle) {
  std::lock_guard<std::mutex> hold(lock_);
  closing_ = false;
  // A channel armed before the connection came up starts its handshake here, on the I/O thread.
  if (tls_ != nullptr && !tlsStarted_) BeginTlsLocked();
  return true;
}

void LineSocket::OnClose(SocketHandle socket) {
  std::lock_guard<std::mutex> hold(lock_);
  if (tls_ != nullptr) {
    std::string wire;
    tls_->Close(&wire);
    // As much as the socket takes at once: a peer that reads nothing cannot hold the close.
    if (!wire.empty()) SendBytesNow(socket, wire.data(), static_cast<int>(wire.size()));
  }
  closing_ = true;
}

bool LineSocket::OnReceive(std::size_t count) {
  // The chunk belongs to the thread and only grows, so later receives reuse its storage.
  thread_local std::vector<char> chunk;
  if (chunk.size() < count) chunk.resize(count);
  int result = ReceiveBytes(Socket(), chunk.data(), static_cast<int>(count));
  if (result <= 0) return false;
  std::lock_guard<std::mutex> hold(lock_);
  // Taken bytes are erased only once they are at least half the buffer, which limits the copying
  // done per received chunk.
  if (head_ > 0 && head_ >= received_.size() / 2) {
    received_.erase(0, head_);
    head_ = 0;
  }
  if (tls_ != nullptr) {
    return ReceiveTlsLocked(std::string_view(chunk.data(), static_cast<std::size_t>(result)));
  }
  received_.append(chunk.data(), static_cast<std::size_t>(result));
  changed_.notify_all();
  return true;
}

std::size_t LineSocket::ReceiveRoom() {
  std::lock_guard<std::mutex> hold(lock_);
  std::size_t buffered = Buffered();
  // Zero pauses reading until Consume wakes the thread; otherwise room is capped at
  // kMaxReceiveChunk, so 900 KiB buffered leaves 124 KiB.
  if (buffered >= kMaxBuffered) return 0;
  std::size_t room = kMaxBuffered - buffered;
  return room < kMaxReceiveChunk ? room : kMaxReceiveChunk;
}
