#pragma once
// Settings of the game-server connection. Main thread; read when a connection is opened.

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"

namespace Quillmore::Network {

struct SocketSettings {
  // Largest frame body accepted (the L of a frame); a longer or negative one ends the connection as a fault.
  // The WebSocket client accepts messages of at most one such frame with its 6-byte header. Default 16 MiB.
  static inline std::int32_t maxBodyLength = 16 * 1024 * 1024;
  // wss:// (certificate and host name checked) instead of ws://. Default false: the deployment chooses.
  static inline bool secure = false;
  // Limit for opening a connection (resolve, connect, handshakes) and for closing it. Default 10 s.
  static inline std::chrono::milliseconds connectTimeout{10000};
  // PEM certificates trusted besides the system's authorities with wss://. Default none.
  static inline std::string extraTrustPem;
};

// Settings a run changed go with the run: an engine reset gives them their initial values.
inline const bool kSocketSettingsRestoredAtReset =
    engine::RestoreAtReset(SocketSettings::maxBodyLength, SocketSettings::secure,
                           SocketSettings::connectTimeout, SocketSettings::extraTrustPem);

}  // namespace Quillmore::Network
