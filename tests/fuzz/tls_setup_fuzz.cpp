// What a server sends while a TLS channel is set up and used: handshake flights, records,
// alerts, or anything else, fed to the native twin in pieces of every size, as the socket
// layer hands them over. The first byte gives the piece size. Whatever arrives, the channel
// ends open, closed, failed or waiting, never writes text before it is open, and stays failed
// once it failed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lister/net/tls_channel.h"
#include "lister/net/tls_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<TlsContext> context = [] {
    std::string error;
    return TlsContext::Create("", &error);
  }();
  if (context == nullptr || size == 0) return 0;
  std::unique_ptr<TlsChannel> channel = context->NewChannel("127.0.0.1", nullptr);
  if (channel == nullptr) return 0;
  std::string wire;
  channel->Start(&wire);
  std::size_t piece = data[0] % 64 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool failed = false;
  while (!bytes.empty()) {
    std::string_view now = bytes.substr(0, piece);
    bytes.remove_prefix(now.size());
    std::string plain;
    TlsStatus status = channel->Feed(now, &plain, &wire);
    if (failed && status != TlsStatus::kFailed) __builtin_trap();
    if (status == TlsStatus::kHandshaking && !plain.empty()) __builtin_trap();
    failed = status == TlsStatus::kFailed;
    if (status == TlsStatus::kOpen) {
      channel->Seal("USER anonymous\r\n", &wire);
      CheckPeer(*channel, "");
    }
  }
  channel->Close(&wire);
  return 0;
}
