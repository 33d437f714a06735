#pragma once
// Test helpers for the game-server connection: a recorder bound as the connection's event listener, frame
// builders, and a pump that dispatches WebSocket events until a condition holds.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/net/websocket.h"
#include "network/byte_buffer.h"
#include "network/connect_observer.h"
#include "support/pump_sockets.h"

namespace zr5::test {

using Bytes = std::vector<std::uint8_t>;

// A frame: body length L (32-bit little-endian), id (16-bit little-endian), body.
inline Bytes Frame(std::uint16_t id, std::string_view body) {
  Bytes out(6 + body.size());
  const auto length = static_cast<std::int32_t>(body.size());
  std::memcpy(out.data(), &length, 4);
  std::memcpy(out.data() + 4, &id, 2);
  std::copy(body.begin(), body.end(), out.begin() + 6);
  return out;
}

// Just a length field and an id, for lengths no body follows.
inline Bytes Header(std::int32_t length, std::uint16_t id) {
  Bytes out(6);
  std::memcpy(out.data(), &length, 4);
  std::memcpy(out.data() + 4, &id, 2);
  return out;
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Records every connection event while alive.
class EventRecorder {
 public:
  using Event = std::pair<int, std::shared_ptr<Brimwick::ByteBuffer>>;
  EventRecorder() {
    Quillmore::Network::ConnectObserver::SetEventListener(
        [this](int code, std::shared_ptr<Brimwick::ByteBuffer> b) {
          std::lock_guard lock(mutex_);
          events_.emplace_back(code, std::move(b));
        });
  }
  ~EventRecorder() { Quillmore::Network::ConnectObserver::SetEventListener(nullptr); }

  std::vector<int> Codes() const {
    std::lock_guard lock(mutex_);
    std::vector<int> out;
    for (const auto& e : events_) out.push_back(e.first);
    return out;
  }
  std::vector<Event> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::size_t Count(int code) const {
    std::size_t n = 0;
    for (int c : Codes()) n += c == code;
    return n;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

// Frames of `dt` seconds with the WebSocket events dispatched between them (waiting up to 50 ms for the
// next) until `done` holds; false after `limit`. The stepping of StepUntil (support/step_until.h) for cases
// whose frames wait on a WebSocket.
template <typename P>
bool StepAndPumpUntil(P done, float dt = 0.02f, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  return PumpSockets(
      [&] {
        engine::Engine::Get().Step(dt);
        return done();
      },
      limit);
}

// Gives events that should not come a moment to arrive, then dispatches them.
inline void PumpBriefly() {
  engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(100));
  engine::net::WebSocket::DispatchEvents();
}

}  // namespace zr5::test
