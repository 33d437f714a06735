#include "network/websocket_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/log/log.h"
#include "engine/net/url.h"
#include "network/connect_observer.h"
#include "network/protocal.h"
#include "network/socket_settings.h"

namespace Quillmore::Network {
namespace {

using Brimwick::ByteBuffer;
using Brimwick::Protocal;

std::shared_ptr<ByteBuffer> CodeBuffer(int code) {
  auto buffer = std::make_shared<ByteBuffer>();
  buffer->WriteShort(static_cast<std::uint16_t>(code));
  return buffer;
}

void Raise(int code, std::shared_ptr<ByteBuffer> buffer) {
  ConnectObserver::DispatchEvent(code, std::move(buffer));
}

// A host text for a log line: control characters cannot break the line.
std::string Printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text.substr(0, 256)) out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  return out;
}

// Counts, on the network thread, the frames each message completes, with the framing the main thread cuts
// by: so a message counts against the connection's limit of held bytes what its frames will cost once they
// are queued (their bytes and one queued event each), before any of them is cut.
class FrameCounter {
 public:
  explicit FrameCounter(std::int32_t maxBody) : maxBody_(maxBody) {}

  std::size_t Complete(std::span<const std::uint8_t> bytes) {
    std::size_t frames = 0;
    std::size_t i = 0;
    while (i < bytes.size() && !broken_) {
      if (body_ > 0) {
        const std::size_t n = std::min(body_, bytes.size() - i);
        body_ -= n;
        i += n;
        if (body_ == 0) ++frames;
        continue;
      }
      const std::size_t n = std::min(header_.size() - headerFill_, bytes.size() - i);
      std::memcpy(header_.data() + headerFill_, bytes.data() + i, n);
      headerFill_ += n;
      i += n;
      if (headerFill_ < header_.size()) break;
      headerFill_ = 0;
      std::int32_t length;
      std::memcpy(&length, header_.data(), sizeof length);
      // The main thread ends the connection at this frame; nothing after it is cut.
      if (length < 0 || length > maxBody_)
        broken_ = true;
      else if (length == 0)
        ++frames;
      else
        body_ = static_cast<std::size_t>(length);
    }
    return frames;
  }

 private:
  const std::int32_t maxBody_;
  std::array<std::uint8_t, 6> header_{};
  std::size_t headerFill_ = 0;
  std::size_t body_ = 0;
  bool broken_ = false;
};

}  // namespace

const char* DisTypeName(DisType type) {
  return type == DisType::Exception ? "Exception" : "Disconnect";
}

WebSocketClient::WebSocketClient() : heartBeatService_(std::make_unique<HeartBeatService>()) {}

WebSocketClient::~WebSocketClient() = default;

void WebSocketClient::ConnectServer(const std::string& host, int port) {
  Close();
  // The host comes from the scripts (and so from a server list); it must not reshape the URL.
  if (!engine::net::IsHostText(host) || port < 1 || port > 65535) {
    engine::Log::Error(
        "Refusing to connect to \"{}\" port {}: not a host name or IP address and a port 1 to 65535",
        Printable(host), port);
    ReportLoss(DisType::Exception, "invalid server address");
    return;
  }
  const std::string url =
      fmt::format("{}://{}:{}", SocketSettings::secure ? "wss" : "ws", engine::net::UrlHost(host), port);
  try {
    engine::net::WebSocketOptions options;
    options.maxMessageSize = static_cast<std::size_t>(SocketSettings::maxBodyLength) + 6;
    options.connectTimeout = SocketSettings::connectTimeout;
    options.extraTrustPem = SocketSettings::extraTrustPem;
    options.maxHeldBytes = SocketSettings::maxHeldBytes;
    options.costOf = [counter = std::make_shared<FrameCounter>(SocketSettings::maxBodyLength)](
                         std::span<const std::uint8_t> message) {
      const std::size_t frames = counter->Complete(message);
      return message.size() + engine::net::WebSocketHold::kEventCost * std::max<std::size_t>(frames, 1);
    };
    client_ = std::make_unique<engine::net::WebSocket>(url, options);
    const std::uint64_t generation = ++generation_;
    client_->onOpen = [this, generation] {
      if (generation == generation_) OnConnect();
    };
    client_->onMessage = [this, generation](engine::net::WebSocketMessage& message) {
      if (generation == generation_) OnReceive(message);
    };
    client_->onClose = [this, generation](engine::net::WebSocketCloseStatus status,
                                          const std::string& reason) {
      if (generation == generation_) Socket_OnClose(status, reason);
    };
    client_->onError = [this, generation](const std::string& message) {
      if (generation == generation_) Socket_OnError(message);
    };
    client_->Connect();
  } catch (const std::exception& e) {
    engine::Log::Exception("{}", e.what());
    if (client_)
      OnDisconnected(DisType::Exception, e.what());
    else
      ReportLoss(DisType::Exception, e.what());
  }
}

void WebSocketClient::OnConnect() {
  try {
    Raise(ConnectObserver::inReconnect ? Protocal::Reconnected : Protocal::Connect,
          std::make_shared<ByteBuffer>());
  } catch (const std::exception& e) {
    engine::Log::Exception("{}", e.what());
    OnDisconnected(DisType::Exception, e.what());
  }
}

// The length field of a frame whose 6-byte header starts at `header`.
std::int32_t WebSocketClient::FrameLength(const std::uint8_t* header) {
  std::int32_t length;
  std::memcpy(&length, header, sizeof length);
  return length;
}

bool WebSocketClient::CheckFrameLength(std::int32_t length) {
  // L comes from the peer: bound it before anything waits for or allocates that many bytes.
  if (length >= 0 && length <= SocketSettings::maxBodyLength) return true;
  engine::Log::Error("Frame body length {} is outside 0 to {}; dropping the connection", length,
                     SocketSettings::maxBodyLength);
  OnDisconnected(DisType::Exception, fmt::format("frame body length {} out of range", length));
  return false;
}

// Each received byte is copied at most once here: frames that lie whole in a message become buffers over
// the message's own bytes, and only a frame split across messages is gathered in the stream, whose bytes
// then become that frame's.
void WebSocketClient::OnReceive(engine::net::WebSocketMessage& message) {
  const std::uint64_t generation = generation_;
  try {
    memStreamHold_.Merge(std::move(message.hold));
    auto storage = std::make_shared<const std::vector<std::uint8_t>>(std::move(message.bytes));
    std::span<const std::uint8_t> rest(*storage);
    if (!memStream_.empty() && !CompleteStreamFrame(rest)) return;
    while (rest.size() >= 6) {
      const std::int32_t length = FrameLength(rest.data());
      if (!CheckFrameLength(length)) return;
      const std::size_t frameSize = 6 + static_cast<std::size_t>(length);
      if (rest.size() < frameSize) break;
      const auto offset = static_cast<std::size_t>(rest.data() - storage->data());
      OnReceivedMessage(std::make_shared<ByteBuffer>(storage, offset + 4, frameSize - 4),
                        memStreamHold_.Split(frameSize + engine::net::WebSocketHold::kEventCost));
      // A listener that dropped the connection has emptied the stream with it.
      if (generation != generation_) return;
      rest = rest.subspan(frameSize);
    }
    if (!rest.empty()) {
      if (rest.size() >= 6) memStream_.reserve(6 + static_cast<std::size_t>(FrameLength(rest.data())));
      memStream_.assign(rest.begin(), rest.end());
    }
    // The unfinished frame stays counted; the message's own cost goes.
    memStreamHold_ = memStreamHold_.Split(memStream_.size());
  } catch (const std::exception& e) {
    if (generation == generation_) OnDisconnected(DisType::Exception, e.what());
  }
}

bool WebSocketClient::CompleteStreamFrame(std::span<const std::uint8_t>& rest) {
  const std::uint64_t generation = generation_;
  const auto take = [&](std::size_t upTo) {
    const std::size_t n = std::min(upTo - memStream_.size(), rest.size());
    memStream_.insert(memStream_.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
    rest = rest.subspan(n);
  };
  if (memStream_.size() < 6) take(6);
  if (memStream_.size() < 6) return false;
  const std::int32_t length = FrameLength(memStream_.data());
  if (!CheckFrameLength(length)) return false;
  const std::size_t frameSize = 6 + static_cast<std::size_t>(length);
  memStream_.reserve(frameSize);
  take(frameSize);
  if (memStream_.size() < frameSize) return false;
  auto frame = std::make_shared<const std::vector<std::uint8_t>>(std::move(memStream_));
  memStream_ = {};
  OnReceivedMessage(std::make_shared<ByteBuffer>(frame, 4, frameSize - 4),
                    memStreamHold_.Split(frameSize + engine::net::WebSocketHold::kEventCost));
  return generation == generation_;
}

void WebSocketClient::OnReceivedMessage(std::shared_ptr<ByteBuffer> buffer, engine::net::WebSocketHold hold) {
  const std::uint16_t id = buffer->ReadShort();
  if (id == HEARTBEAT_REPLY_ID) {
    if (ConnectObserver::inReconnect) Raise(Protocal::Reconnected, std::make_shared<ByteBuffer>());
    heartBeatService_->resetTimeout();
    Raise(Protocal::PingUpdate, CodeBuffer(Protocal::PingUpdate));
    return;
  }
  buffer->SeekToBegin();
  // Held until the network manager hands it on: a queue the scripts do not drain stops the reading.
  buffer->HoldReceived(std::move(hold));
  Raise(Protocal::Message, std::move(buffer));
  heartBeatService_->resetTimeout();
}

void WebSocketClient::SendMessage(const std::shared_ptr<ByteBuffer>& buffer) {
  if (!buffer) throw engine::ArgumentError("SendMessage: no buffer");
  struct CloseAfter {
    ByteBuffer& buffer;
    ~CloseAfter() { buffer.Close(); }
  } closeAfter{*buffer};
  WriteMessage(buffer->ToBytes());
}

void WebSocketClient::WriteMessage(std::vector<std::uint8_t> message) {
  try {
    if (client_ && client_->ReadyState() == engine::net::WebSocketState::Open) {
      client_->Send(std::move(message));
      return;
    }
    const std::string state =
        client_ ? engine::net::WebSocketStateName(client_->ReadyState()) : std::string("client is null");
    OnDisconnected(DisType::Disconnect, "client is disconnected: " + state);
  } catch (const std::exception& e) {
    OnDisconnected(DisType::Exception, e.what());
  }
}

void WebSocketClient::Socket_OnError(const std::string& message) {
  engine::Log::Error("Error: {}", message);
  OnDisconnected(DisType::Disconnect, message);
}

void WebSocketClient::Socket_OnClose(engine::net::WebSocketCloseStatus status, const std::string& reason) {
  engine::Log::Error("Closed: StatusCode: {}, Reason: {}", engine::net::WebSocketCloseStatusName(status),
                     reason);
  OnDisconnected(DisType::Disconnect, reason);
}

void WebSocketClient::OnDisconnected(DisType dis, const std::string& msg) {
  // The first report drops the connection object, so a connection reports at most one loss.
  if (!client_) return;
  Close();
  ReportLoss(dis, msg);
}

void WebSocketClient::ReportLoss(DisType dis, const std::string& msg) {
  const int code = dis == DisType::Exception ? Protocal::Exception : Protocal::Disconnect;
  Raise(code, CodeBuffer(code));
  ConnectObserver::inReconnect = false;
  engine::Log::Warning("Connection was closed:>{} Distype:>{}", msg, DisTypeName(dis));
}

void WebSocketClient::Close() {
  ++generation_;
  if (client_) {
    client_->Close();
    client_.reset();
  }
  // Bytes of a connection that is gone must not be taken for the start of the next one's first frame.
  memStream_.clear();
  memStreamHold_.Release();
}

void WebSocketClient::OnRemove() {
  Close();
  memStream_.shrink_to_fit();
}

void WebSocketClient::DisconnectFromServer(int protocal) {
  StopHeartBeat();
  Close();
  Raise(protocal, CodeBuffer(protocal));
}

bool WebSocketClient::IsConnected() const {
  return client_ && client_->ReadyState() == engine::net::WebSocketState::Open;
}

engine::net::WebSocketState WebSocketClient::ReadyState() const {
  return client_ ? client_->ReadyState() : engine::net::WebSocketState::Closed;
}

void WebSocketClient::UpdateHeartBeat2Server(float deltaTime) {
  if (!heartBeatService_ || !IsConnected()) return;
  if (heartBeatService_->updateHeartBeat2Server(deltaTime))
    Raise(Protocal::HeartBeat2Server, std::make_shared<ByteBuffer>());
}

void WebSocketClient::PrintBytes() const {
  const std::size_t n = std::min<std::size_t>(memStream_.size(), MAX_READ);
  std::string hex;
  hex.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) hex += fmt::format("{:02X}", memStream_[i]);
  engine::Log::Error("{}", hex);
}

}  // namespace Quillmore::Network
