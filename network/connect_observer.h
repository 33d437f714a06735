#pragma once
// ConnectObserver: the lost-connection and reconnect state of the game-server connection, and the static
// listener through which every connection event reaches the network manager.

#include <functional>
#include <memory>

#include "engine/core/engine.h"
#include "network/byte_buffer.h"

namespace Quillmore::Network {

// Receives one connection event: its code and its buffer.
using AddEvent = std::function<void(int eventId, std::shared_ptr<Brimwick::ByteBuffer> buffer)>;

class ConnectObserver {
 public:
  static constexpr int RECONNECT_MAX_COUNT = 3;
  static constexpr float RECONNECT_DURATION = 5.0f;
  static constexpr float RECONNECT_TIMEOUT = 10.0f;

  // Replaces the shared event buffer with a new empty write buffer; not lost.
  ConnectObserver();

  // The empty write buffer shared by events 106, 112, 113 and 114. Any thread.
  static std::shared_ptr<Brimwick::ByteBuffer> tempData();
  // Binds (or, with none, unbinds) the listener of every connection event. Any thread.
  static void SetEventListener(AddEvent listener);
  static bool HasEventListener();
  // Passes the event to the listener; without one the event is dropped. Any thread; the listener runs on
  // the caller's thread, outside every lock of this class.
  static void DispatchEvent(int eventId, std::shared_ptr<Brimwick::ByteBuffer> data);

  // A reconnect attempt is in progress; attempts started since the last reset. Main thread.
  static inline bool inReconnect = false;
  static inline int reconnectCount = 0;

  // Marks the connection lost with the first attempt due at once.
  void LostConnect();
  // Back to idle: not lost, no attempt, count 0.
  void ResetConnect();
  // The reconnect schedule, once per fixed step with the step's length: raises 113 when an attempt is due
  // (at most RECONNECT_MAX_COUNT + 1 attempts, RECONNECT_DURATION apart, each given RECONNECT_TIMEOUT), and
  // 112 once they are used up. The form without an argument takes the current step's length.
  void UpdateConnectStatus(float dt);
  void UpdateConnectStatus();

  bool lostConnect = false;
  float reconnectTime = 0;
  float reconnectTimeout = 0;
};

// The reconnect state goes with the run: an engine reset gives it its initial values.
inline const bool kConnectObserverRestoredAtReset =
    engine::RestoreAtReset(ConnectObserver::inReconnect, ConnectObserver::reconnectCount);

}  // namespace Quillmore::Network
