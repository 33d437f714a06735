#include "network/heart_beat_service.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "network/byte_buffer.h"
#include "network/connect_observer.h"
#include "network/protocal.h"

namespace Quillmore::Network {

std::mutex HeartBeatService::m_lockObject;

HeartBeatService::HeartBeatService(std::shared_ptr<engine::MonotonicClock> clock)
    : clock_(clock ? std::move(clock) : engine::MonotonicClock::Shared()) {}

HeartBeatService::~HeartBeatService() {
  stop();
  ReapStopped();
}

void HeartBeatService::start() {
  // A second start would otherwise leave the first timer checking on its own.
  if (timer_) stop();
  std::uint64_t generation;
  {
    std::lock_guard lock(m_lockObject);
    timeout_ = 0;
    lastTime_ = clock_->Now();
    generation = ++generation_;
    running_ = true;
  }
  heartBeartLeftTime = HEARTBEAT_DURATION;
  timer_ = std::make_unique<engine::PeriodicTimer>(
      std::chrono::milliseconds(interval), [this, generation] { Check(generation); }, clock_);
}

void HeartBeatService::stop() {
  {
    std::lock_guard lock(m_lockObject);
    ++generation_;
    running_ = false;
  }
  if (timer_) {
    // Never wait here: the caller may hold the queue lock that a running check is about to take.
    timer_->Stop();
    stopped_.push_back(std::move(timer_));
  }
  heartBeartLeftTime = 0;
}

void HeartBeatService::ReapStopped() {
  stopped_.clear();
}

void HeartBeatService::resetTimeout() {
  std::lock_guard lock(m_lockObject);
  timeout_ = 0;
  lastTime_ = clock_->Now();
}

void HeartBeatService::pingUpdate() {
  auto buffer = std::make_shared<Brimwick::ByteBuffer>();
  buffer->WriteShort(Brimwick::Protocal::PingUpdate);
  ConnectObserver::DispatchEvent(Brimwick::Protocal::PingUpdate, std::move(buffer));
}

void HeartBeatService::checkHeartBeat() {
  std::uint64_t generation;
  {
    std::lock_guard lock(m_lockObject);
    generation = generation_;
  }
  Check(generation);
}

void HeartBeatService::Check(std::uint64_t generation) {
  bool silent;
  {
    std::lock_guard lock(m_lockObject);
    if (!running_ || generation != generation_) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_->Now() - lastTime_).count();
    // Saturates: a silence beyond the 32-bit range must not wrap to a negative one.
    timeout_ = static_cast<std::int32_t>(std::clamp<long long>(ms, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
    silent = static_cast<long long>(timeout_) > 8LL * interval;
  }
  // Raised outside the heartbeat lock: the raise takes the queue lock, which the main thread may hold
  // while it stops or starts this service.
  if (silent)
    ConnectObserver::DispatchEvent(Brimwick::Protocal::HeartBeatTimeout, ConnectObserver::tempData());
}

bool HeartBeatService::updateHeartBeat2Server(float deltaTime) {
  float left = heartBeartLeftTime;
  if (left > 0) left -= deltaTime;
  if (left <= 0) {
    heartBeartLeftTime = HEARTBEAT_DURATION;
    return true;
  }
  heartBeartLeftTime = left;
  return false;
}

std::int32_t HeartBeatService::timeout() const {
  std::lock_guard lock(m_lockObject);
  return timeout_;
}

}  // namespace Quillmore::Network
