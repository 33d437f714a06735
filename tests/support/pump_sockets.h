#pragma once
// Dispatching the WebSocket events as the frame's dispatcher would, for the cases whose other side is a
// real server: bounded by the machine's time, not by frames.

#include <chrono>

#include "engine/net/websocket.h"

namespace zr5::test {

// Dispatches WebSocket events (waiting up to 50 ms for the next) until `done` holds or `limit` passes.
template <typename P>
bool PumpSockets(P done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  engine::net::WebSocket::DispatchEvents();
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
    engine::net::WebSocket::DispatchEvents();
  }
  return true;
}

}  // namespace zr5::test
