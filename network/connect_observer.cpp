/*
 * Runs the reconnect schedule and passes connection events to one bound listener. LostConnect arms
 * the schedule, UpdateConnectStatus steps it and raises its events, and ResetConnect disarms it.
 * The listener and the shared buffer sit behind one mutex; the schedule's own fields have no lock
 * and must stay on one thread.
 */
#include "network/connect_observer.h"

#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "network/protocal.h"

namespace Quillmore::Network {
namespace {

// The silence check raises its event from the timer thread, so both statics it reads are guarded.
struct Shared {
  std::mutex mutex;
  std::shared_ptr<Brimwick::ByteBuffer> tempData = std::make_shared<Brimwick::ByteBuffer>();
  AddEvent listener;
};

Shared& S() {
  static Shared shared;
  // The listener and the buffer belong to the run that bound them.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] {
                                         auto fresh = std::make_shared<Brimwick::ByteBuffer>();
                                         std::lock_guard lock(shared.mutex);
                                         shared.tempData = std::move(fresh);
                                         shared.listener = nullptr;
                                       }),
                                       true);
  (void)resetRegistered;
  return shared;
}

}  // namespace

ConnectObserver::ConnectObserver() {
  auto fresh = std::make_shared<Brimwick::ByteBuffer>();
  std::lock_guard lock(S().mutex);
  S().tempData = std::move(fresh);
}

std::shared_ptr<Brimwick::ByteBuffer> ConnectObserver::tempData() {
  std::lock_guard lock(S().mutex);
  return S().tempData;
}

void ConnectObserver::SetEventListener(AddEvent listener) {
  std::lock_guard lock(S().mutex);
  S().listener = std::move(listener);
}

bool ConnectObserver::HasEventListener() {
  std::lock_guard lock(S().mutex);
  return static_cast<bool>(S().listener);
}

void ConnectObserver::DispatchEvent(int eventId, std::shared_ptr<Brimwick::ByteBuffer> data) {
  AddEvent listener;
  {
    // Copied under the lock but called after it: the mutex isn't recursive, so a listener that
    // calls tempData or SetEventListener would otherwise deadlock.
    std::lock_guard lock(S().mutex);
    listener = S().listener;
  }
  if (listener) listener(eventId, std::move(data));
}

void ConnectObserver::LostConnect() {
  // reconnectCount is left alone, so losses with no ResetConnect between them draw on the same
  // allowance of attempts.
  inReconnect = false;
  lostConnect = true;
  reconnectTime = 0;
}

void ConnectObserver::ResetConnect() {
  lostConnect = false;
  inReconnect = false;
  reconnectTime = 0;
  reconnectCount = 0;
}

void ConnectObserver::UpdateConnectStatus() {
  UpdateConnectStatus(engine::Time::DeltaTime());
}

void ConnectObserver::UpdateConnectStatus(float dt) {
  if (!lostConnect) return;
  if (!inReconnect) {
    reconnectTime -= dt;
    if (reconnectCount > RECONNECT_MAX_COUNT) {
      // The count test does not wait for the pause: giving up follows the last failed attempt at once.
      ResetConnect();
      DispatchEvent(Brimwick::Protocal::MaxReconnCountReached, tempData());
    } else if (reconnectTime <= 0) {
      // Runs down only between attempts, so the 5-second pause starts when an attempt ends. With a
      // maximum of 3, counts 0 to 3 each start an attempt and 4 gives up.
      reconnectTime = RECONNECT_DURATION;
      reconnectTimeout = RECONNECT_TIMEOUT;
      inReconnect = true;
      ++reconnectCount;
      DispatchEvent(Brimwick::Protocal::LostConnect, tempData());
    }
  }
  // Tested afresh, since giving up above clears both flags and a listener may reset them too.
  if (lostConnect && inReconnect) {
    reconnectTimeout -= dt;
    if (reconnectTimeout < 0) inReconnect = false;
  }
}

}  // namespace Quillmore::Network
