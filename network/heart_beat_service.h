#pragma once
// HeartBeatService: tells the scripts when to send a heartbeat request (every 20 s of fixed-step time while
// the connection is open), notes when the server last sent a frame, and checks on a timer thread whether the
// server has been silent for more than 8 check intervals. Silence is measured on a monotonic clock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/thread/monotonic_clock.h"
#include "engine/thread/periodic_timer.h"

namespace Quillmore::Network {

class HeartBeatService {
 public:
  static constexpr float HEARTBEAT_DURATION = 20.0f;

  // Stopped, countdown 0. The clock defaults to the shared monotonic clock.
  explicit HeartBeatService(std::shared_ptr<engine::MonotonicClock> clock = engine::MonotonicClock::Shared());
  // Stops the check and waits for its thread.
  ~HeartBeatService();
  HeartBeatService(const HeartBeatService&) = delete;
  HeartBeatService& operator=(const HeartBeatService&) = delete;

  // Period of the silence check in milliseconds: 5,000,000, so a time-out takes more than 40,000,000 ms.
  const std::int32_t interval = 5'000'000;

  // Starts the silence check (at once, then every `interval`), after stopping one still running; the
  // countdown restarts at 20 s and the silence at 0. Main thread.
  void start();
  // Stops the check without waiting for its thread (a check that is under way raises nothing); the
  // countdown goes to 0. Main thread.
  void stop();
  bool isstopped() const { return !timer_; }
  // A frame from the server: the silence starts again. Main thread.
  void resetTimeout();
  // Raises 108.
  void pingUpdate();
  // The silence check: measures the silence under the heartbeat lock, releases it, then raises 114 when it
  // is above 8 intervals. Runs on the timer thread.
  void checkHeartBeat();
  // The countdown: true (and back to 20 s) when a heartbeat request is due. Main thread.
  bool updateHeartBeat2Server(float deltaTime);

  // The silence measured by the last check, in milliseconds.
  std::int32_t timeout() const;
  float heartBeartLeftTime = 0;

  // Waits for the threads of checks stopped earlier. Main thread, holding no lock that the check's event
  // path takes (the network manager's fixed step calls it before draining).
  void ReapStopped();

 private:
  void Check(std::uint64_t generation);

  // Guards timeout_, lastTime_, generation_ and running_ between the main thread and the timer thread.
  static std::mutex m_lockObject;

  std::shared_ptr<engine::MonotonicClock> clock_;
  std::int32_t timeout_ = 0;
  engine::MonotonicClock::Duration lastTime_{0};
  // Each start and stop moves it on; a check of an earlier generation raises nothing.
  std::uint64_t generation_ = 0;
  bool running_ = false;
  std::unique_ptr<engine::PeriodicTimer> timer_;
  std::vector<std::unique_ptr<engine::PeriodicTimer>> stopped_;
};

}  // namespace Quillmore::Network
