#pragma once
// Settings of the game-server connection. Main thread; read when a connection is opened.

#include <chrono>
#include <cstddef>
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
  // Bytes of received messages and frames waiting at most, from their arrival until the network manager
  // hands them to the scripts, each frame counting 128 bytes besides its own (what a queued event costs).
  // While they reach it the connection reads nothing more, so the server's sending stalls in TCP; nothing
  // is dropped. Default 16 MiB.
  static inline std::size_t maxHeldBytes = 16u * 1024 * 1024;
};

// Settings a run changed go with the run: an engine reset gives them their initial values.
inline const bool kSocketSettingsRestoredAtReset =
    engine::RestoreAtReset(SocketSettings::maxBodyLength, SocketSettings::secure,
                           SocketSettings::connectTimeout, SocketSettings::extraTrustPem);

}  // namespace Quillmore::Network
