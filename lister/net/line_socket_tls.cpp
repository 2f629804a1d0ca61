// TLS on a LineSocket: every byte the I/O thread receives goes through the channel, and
// only the text it yields reaches the readers; every line sent is sealed into records. What
// the channel has to send by itself (its handshake flights, alerts, close_notify) joins the
// same queue as the lines, so that records leave in the order they were made. A close_notify
// from the peer ends the connection as a plain peer's close does, after the text before it.

#include <condition_variable>

#include "lister/net/line_socket.h"

void LineSocket::ArmTls(std::unique_ptr<TlsChannel> channel) {
  std::lock_guard<std::mutex> hold(lock_);
  tls_ = std::move(channel);
  tlsStatus_ = TlsStatus::kHandshaking;
  tlsStarted_ = false;
  tlsOpened_ = false;
}

bool LineSocket::StartTls(std::unique_ptr<TlsChannel> channel) {
  std::lock_guard<std::mutex> hold(lock_);
  // Bytes that arrived in clear after the server's go-ahead would be taken as protected.
  if (channel == nullptr || Buffered() > 0 || closing_ || !IsConnected()) return false;
  tls_ = std::move(channel);
  tlsStatus_ = TlsStatus::kHandshaking;
  tlsOpened_ = false;
  BeginTlsLocked();
  return tlsStatus_ != TlsStatus::kFailed;
}

void LineSocket::BeginTlsLocked() {
  tlsStarted_ = true;
  std::string wire;
  tlsStatus_ = tls_->Start(&wire);
  QueueWireLocked(wire);
  changed_.notify_all();
}

void LineSocket::QueueWireLocked(const std::string& wire) {
  if (wire.empty()) return;
  std::size_t sent = 0;
  if (pendingLine_.empty() && !closing_) {
    int result = SendBytesNow(Socket(), wire.data(), static_cast<int>(wire.size()));
    if (result > 0) sent = static_cast<std::size_t>(result);
  }
  if (sent == wire.size()) return;
  pendingLine_.append(wire, sent, std::string::npos);
  Wake();
}

bool LineSocket::ReceiveTlsLocked(std::string_view bytes) {
  if (tlsStatus_ == TlsStatus::kClosed || tlsStatus_ == TlsStatus::kFailed) return false;
  std::string plain;
  std::string wire;
  tlsStatus_ = tls_->Feed(bytes, &plain, &wire);
  // Only an open channel can be closed: either way the handshake succeeded.
  if (tlsStatus_ == TlsStatus::kOpen || tlsStatus_ == TlsStatus::kClosed) tlsOpened_ = true;
  received_ += plain;
  QueueWireLocked(wire);
  changed_.notify_all();
  return tlsStatus_ == TlsStatus::kOpen || tlsStatus_ == TlsStatus::kHandshaking;
}

bool LineSocket::WaitTls() {
  timedOut_ = false;
  std::unique_lock<std::mutex> hold(lock_);
  auto since = std::chrono::steady_clock::now();
  while (tls_ != nullptr && tlsStatus_ == TlsStatus::kHandshaking && !tlsOpened_) {
    if (!IsConnected() || IsCancelled() || IdleTooLong(since)) break;
    WaitCycle(hold, [this] { return tlsStatus_ != TlsStatus::kHandshaking; });
  }
  // A peer that sent its data and close_notify at once has still completed the handshake.
  return tlsOpened_ || tlsStatus_ == TlsStatus::kOpen;
}

bool LineSocket::InspectTls(const std::function<void(const TlsChannel&)>& look) {
  std::lock_guard<std::mutex> hold(lock_);
  if (tls_ == nullptr) return false;
  look(*tls_);
  return true;
}

std::string LineSocket::TlsError() {
  std::lock_guard<std::mutex> hold(lock_);
  return tls_ != nullptr && tlsStatus_ == TlsStatus::kFailed ? tls_->Error() : std::string();
}
