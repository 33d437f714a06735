#pragma once
// NetworkManager: the framework manager that owns the game-server connection for the scripts. It binds the
// connection's event listener to its two locked queues, drains them once per fixed step, acts on connection
// events itself while in game (loss, heartbeat time-out, reconnect, reconnected), and hands every event to
// the scripts through the "DispatchMessage" notification (SocketCommand, Network.OnSocket).
//
// Threads: the queues and their lock are static. Producers are the connection (main thread), the heartbeat
// check (its timer thread) and the scripts; the only consumer is the fixed step, which holds the lock from
// each dequeue to the end of that event's dispatch (the lock is re-entrant, so a handler may queue events).

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "core/base.h"
#include "engine/core/engine.h"
#include "engine/routine/routine.h"
#include "network/byte_buffer.h"
#include "network/connect_observer.h"
#include "network/socket_command.h"
#include "network/websocket_client.h"

namespace Brimwick {

class NetworkManager : public Manager {
  ZR5_TYPE(NetworkManager, Manager, "Brimwick.NetworkManager")

 public:
  // The scripts' pause handler: (paused, the SDK status at that moment).
  using OnGamePause = std::function<void(bool paused, int status)>;

  // Calls the script function Network.Start.
  void OnInit();
  // Empties both queues, ends reconnecting, stops the heartbeat, closes the connection and drops the
  // reassembly stream, and clears the pause handler. Queued buffers are dropped with their events.
  void Close();
  // Close, then the script function Network.Unload.
  void Unload();

  // Queues an event from any thread: code 111 on the second queue, any other code but 0 on the first; code 0
  // is refused with a logged error. Never throws.
  static void AddEvent(int _event, std::shared_ptr<ByteBuffer> data);
  // Connects to AppConst::SocketAddress and SocketPort, which the scripts set first.
  void SendConnect();
  // Sends the buffer's bytes as one binary message and closes the buffer.
  void SendMessage(const std::shared_ptr<ByteBuffer>& buffer);
  // Resets the attempt count and starts the heartbeat check.
  void StartHeartBeat();
  // Ends reconnecting, stops the heartbeat, closes the connection and raises `protocal` (107 kick-out, 109
  // account conflict) for the scripts.
  void KickOut(int protocal);
  void AddGamePauseEvent(OnGamePause func) { gamePuaseFunc = std::move(func); }
  void RemoveGamePauseEvent() { gamePuaseFunc = nullptr; }

  // Counting window of lastMessageCount, in real seconds. Default 1.
  float countDuration = 1.0f;
  bool inBackground() const { return inBackground_; }
  // Set by the scripts: turns on the manager's own loss and reconnect handling.
  static inline bool inGame = false;
  // Set by the scripts: while set the fixed step does nothing; events wait.
  static inline bool isKickOut = false;
  bool lostConnect() const { return observer && observer->lostConnect; }
  // Events dispatched in the last full counting window.
  float lastMessageCount() const { return lastMessageCount_; }

  // Unless kicked out, marks the connection lost (reconnecting starts).
  void LostConnect();
  // When lost: back to idle.
  void OnReconnected();
  // A reconnect attempt: closes the connection now, and after 1 s of scaled time queues 106 and connects
  // again to the address the scripts set.
  void BeginReconnect();
  void ResetConnect();

  // The connection, created on first use.
  Quillmore::Network::WebSocketClient& SocketClient();

  // Events waiting on the first and the second queue.
  static std::size_t QueuedEvents();
  static std::size_t QueuedWeakEvents();

 protected:
  void OnCreate() override;
  void OnFixedStep() override;
  void OnPause(bool paused) override;
  void OnDestroy() override;

 private:
  using Queue = std::deque<SocketEvent>;
  static std::recursive_mutex& m_lockObject();
  static Queue& mEvents();
  static Queue& mWeakEvents();
  // Has every engine reset empty `queue` (under the queues' lock); true.
  static bool EmptyOnReset(Queue& queue);

  void UpdateMessage(Queue& events);
  engine::Routine ReconnectLater();

  std::unique_ptr<Quillmore::Network::WebSocketClient> socket;
  std::unique_ptr<Quillmore::Network::ConnectObserver> observer;
  bool inBackground_ = false;
  float countStartTime = 0;
  float messageCount = 0;
  float lastMessageCount_ = 0;
  OnGamePause gamePuaseFunc;
};

// The scripts' switches go with the run: an engine reset gives them their initial values.
inline const bool kNetworkManagerRestoredAtReset =
    engine::RestoreAtReset(NetworkManager::inGame, NetworkManager::isKickOut);

}  // namespace Brimwick
