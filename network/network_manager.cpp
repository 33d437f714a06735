#include "network/network_manager.h"

#include "core/constants.h"
#include "core/script/lua_manager.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "network/platform/sdk_interface.h"
#include "network/protocal.h"
#include "network/socket_settings.h"

namespace Brimwick {

std::recursive_mutex& NetworkManager::m_lockObject() {
  static std::recursive_mutex lock;
  return lock;
}

bool NetworkManager::EmptyOnReset(Queue& queue) {
  engine::Engine::AddResetListener([&queue] {
    std::lock_guard lock(m_lockObject());
    queue.clear();
  });
  return true;
}

// Events of the run that ended are never dispatched in the next.
NetworkManager::Queue& NetworkManager::mEvents() {
  static Queue queue;
  [[maybe_unused]] static const bool emptied = EmptyOnReset(queue);
  return queue;
}

NetworkManager::Queue& NetworkManager::mWeakEvents() {
  static Queue queue;
  [[maybe_unused]] static const bool emptied = EmptyOnReset(queue);
  return queue;
}

std::size_t NetworkManager::QueuedEvents() {
  std::lock_guard lock(m_lockObject());
  return mEvents().size();
}

std::size_t NetworkManager::QueuedWeakEvents() {
  std::lock_guard lock(m_lockObject());
  return mWeakEvents().size();
}

void NetworkManager::OnCreate() {
  {
    // The queues are static: what an earlier manager's connection raised last is not this one's.
    std::lock_guard lock(m_lockObject());
    mEvents().clear();
    mWeakEvents().clear();
  }
  Quillmore::Network::ConnectObserver::SetEventListener(&NetworkManager::AddEvent);
  observer = std::make_unique<Quillmore::Network::ConnectObserver>();
}

Quillmore::Network::WebSocketClient& NetworkManager::SocketClient() {
  if (!socket) socket = std::make_unique<Quillmore::Network::WebSocketClient>();
  return *socket;
}

void NetworkManager::OnInit() {
  Util::CallMethod("Network", "Start");
}

void NetworkManager::AddEvent(int _event, std::shared_ptr<ByteBuffer> data) {
  try {
    if (_event == Protocal::WeakMessage) {
      std::lock_guard lock(m_lockObject());
      mWeakEvents().emplace_back(_event, std::move(data));
    } else if (_event == 0) {
      engine::Log::Error("Network AddEvent error: {}\nStackTrace:{}", "0 key is not exist",
                         "NetworkManager.AddEvent");
    } else {
      std::lock_guard lock(m_lockObject());
      mEvents().emplace_back(_event, std::move(data));
    }
  } catch (const std::exception& e) {
    engine::Log::Error("Network AddEvent error: {}\nStackTrace:{}", e.what(), "NetworkManager.AddEvent");
  }
}

void NetworkManager::SendConnect() {
  SocketClient().SendConnect(AppConst::SocketAddress, AppConst::SocketPort);
}

void NetworkManager::SendMessage(const std::shared_ptr<ByteBuffer>& buffer) {
  SocketClient().SendMessage(buffer);
}

void NetworkManager::StartHeartBeat() {
  Quillmore::Network::ConnectObserver::reconnectCount = 0;
  SocketClient().StartHeartBeat();
}

void NetworkManager::KickOut(int protocal) {
  if (observer) observer->ResetConnect();
  SocketClient().DisconnectFromServer(protocal);
}

void NetworkManager::LostConnect() {
  if (!isKickOut && observer) observer->LostConnect();
}

void NetworkManager::OnReconnected() {
  if (observer && observer->lostConnect) observer->ResetConnect();
}

void NetworkManager::ResetConnect() {
  if (observer) observer->ResetConnect();
}

void NetworkManager::BeginReconnect() {
  // Closing first drops the connection object, so its late close or error events are ignored.
  SocketClient().Close();
  StartRoutine(ReconnectLater());
}

engine::Routine NetworkManager::ReconnectLater() {
  co_await engine::WaitSeconds{1.0f};
  AddEvent(Protocal::BeginReconnect, Quillmore::Network::ConnectObserver::tempData());
  SendConnect();
  engine::Log::Warning("reconnecting to the server...");
}

void NetworkManager::OnFixedStep() {
  if (isKickOut) return;
  // A script error ends this step's draining; the events left wait for the next step.
  try {
    // Joined here, holding no lock: a stopped check may still be on its way to the queue lock.
    if (socket) socket->ReapHeartBeatTimers();
    const float dt = engine::Time::FixedDeltaTime();
    if (observer && !observer->lostConnect) SocketClient().UpdateHeartBeat2Server(dt);
    UpdateMessage(mEvents());
    UpdateMessage(mWeakEvents());
    if (!inBackground_ && observer) observer->UpdateConnectStatus(dt);
  } catch (const std::exception& e) {
    engine::Log::Exception("NetworkManager: {}", e.what());
  }
}

void NetworkManager::UpdateMessage(Queue& events) {
  {
    std::lock_guard lock(m_lockObject());
    if (events.empty()) return;
  }
  const float now = engine::Time::RealtimeSinceStartup();
  if (countStartTime == 0 || now - countStartTime >= countDuration) {
    lastMessageCount_ = messageCount;
    messageCount = 0;
    countStartTime = now;
  }
  for (;;) {
    std::unique_lock lock(m_lockObject());
    if (events.empty()) return;
    SocketEvent event = std::move(events.front());
    events.pop_front();
    // Off the queue: its bytes no longer hold back the connection's reading.
    if (event.second) event.second->ReleaseReceived();
    const int code = event.first;
    if (inGame) {
      if (code == Protocal::Exception || code == Protocal::Disconnect || code == Protocal::HeartBeatTimeout) {
        if (!lostConnect() && !inBackground_) LostConnect();
        // What was queued behind a loss belongs to the connection that is gone.
        events.clear();
        if (code == Protocal::HeartBeatTimeout) {
          engine::Log::Error("local client check heartbeat timeout!");
          SocketClient().Close();
          SocketClient().StopHeartBeat();
        }
      } else if (code == Protocal::LostConnect) {
        BeginReconnect();
        return;
      } else if (code == Protocal::Reconnected) {
        OnReconnected();
      }
    }
    GetFacade().SendMessageCommand(NotiConst::DISPATCH_MESSAGE, std::move(event));
    messageCount += 1;
  }
}

void NetworkManager::OnPause(bool paused) {
  if (gamePuaseFunc) {
    auto handler = gamePuaseFunc;
    handler(paused, SDKInterface::status);
  }
  if (!paused) {
    SDKInterface::status = static_cast<int>(SDKStatus::None);
    SocketClient().StartHeartBeat();
  } else {
    SocketClient().StopHeartBeat();
  }
  inBackground_ = paused;
}

void NetworkManager::Close() {
  // The check is stopped before the queues are emptied, so that it does not refill them.
  if (socket) socket->StopHeartBeat();
  {
    std::lock_guard lock(m_lockObject());
    mEvents().clear();
    mWeakEvents().clear();
  }
  if (observer) observer->ResetConnect();
  if (socket) socket->OnRemove();
  gamePuaseFunc = nullptr;
}

void NetworkManager::Unload() {
  Close();
  Util::CallMethod("Network", "Unload");
}

void NetworkManager::OnDestroy() {
  // Unbound first: what the connection or a check raises from here on does not reach the queues.
  Quillmore::Network::ConnectObserver::SetEventListener(nullptr);
  Close();
  observer.reset();
  engine::Log::Info("~NetworkManager was destroy");
}

}  // namespace Brimwick
