// The game-server frame reader: received messages of any sizes and contents are cut into frames (a
// 32-bit length, a 16-bit id, the body) exactly as a plain reading of the byte stream cuts them, a frame
// split across messages included; a length outside the bound ends the stream there.
//
// The input is a run of messages, each a 16-bit little-endian size and that many bytes (the last one
// takes what is left).
#include <cstring>
#include <memory>
#include <vector>

#include "engine/net/websocket.h"
#include "fuzz/fuzz_support.h"
#include "network/byte_buffer.h"
#include "network/connect_observer.h"
#include "network/protocal.h"
#include "network/socket_settings.h"
#include "network/websocket_client.h"

namespace Quillmore::Network {

struct FrameReaderFuzz {
  static void Receive(WebSocketClient& client, std::vector<std::uint8_t> bytes) {
    engine::net::WebSocketMessage message{std::move(bytes), {}};
    client.OnReceive(message);
  }
};

}  // namespace Quillmore::Network

namespace {

using Quillmore::Network::ConnectObserver;
using Quillmore::Network::WebSocketClient;

// Small enough that lengths past it are common in the inputs.
constexpr std::int32_t kMaxBody = 4096;

std::vector<std::vector<std::uint8_t>> received;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Quillmore::Network::SocketSettings::maxBodyLength = kMaxBody;
  ConnectObserver::SetEventListener([](int event, std::shared_ptr<Brimwick::ByteBuffer> buffer) {
    if (event == Brimwick::Protocal::Message) {
      buffer->SeekToBegin();
      std::string body = buffer->ReadPbBuffer();
      received.emplace_back(body.begin(), body.end());
    } else if (event == Brimwick::Protocal::PingUpdate) {
      received.push_back({0x10, 0x27});  // the heartbeat reply's id alone: its body is not handed on
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr5::fuzz::InputScope input(data, size);
  std::vector<std::vector<std::uint8_t>> messages;
  for (std::size_t at = 0; at < size;) {
    std::size_t n = size - at;
    if (n >= 2) {
      const std::size_t stated = data[at] | data[at + 1] << 8;
      at += 2;
      n = std::min(stated, size - at);
    }
    messages.emplace_back(data + at, data + at + n);
    at += n;
  }

  // The frames a plain reading of the whole stream finds, up to the first length out of bounds.
  std::vector<std::uint8_t> stream;
  for (const auto& m : messages) stream.insert(stream.end(), m.begin(), m.end());
  std::vector<std::vector<std::uint8_t>> expected;
  std::size_t brokenAt = stream.size() + 1;  // the stream offset past which nothing is read
  for (std::size_t at = 0; stream.size() - at >= 6;) {
    std::int32_t length;
    std::memcpy(&length, stream.data() + at, sizeof length);
    if (length < 0 || length > kMaxBody) {
      brokenAt = at + 6;
      break;
    }
    if (stream.size() - at < 6 + static_cast<std::size_t>(length)) break;
    const auto* frame = stream.data() + at + 4;
    if (frame[0] == 0x10 && frame[1] == 0x27)
      expected.push_back({0x10, 0x27});
    else
      expected.emplace_back(frame, frame + 2 + length);
    at += 6 + static_cast<std::size_t>(length);
  }

  // Without a socket the client cannot end the connection: the messages stop where the stream broke.
  WebSocketClient client;
  received.clear();
  std::size_t fed = 0;
  for (auto& m : messages) {
    if (fed >= brokenAt) break;
    fed += m.size();
    Quillmore::Network::FrameReaderFuzz::Receive(client, std::move(m));
  }
  if (received != expected) zr5::fuzz::Fail("the frames cut differ from the stream's frames");
  return 0;
}
