#pragma once
// A cancel token: a flag that work handed to another thread checks to see that its run is being stopped,
// and actions that wake the work where it waits. Copies share one flag; a default token never trips.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/log/error.h"

namespace engine {

// Work that ended early because its run is being stopped; what it wrote is left as a kill would.
class CancelledError : public Error {
 public:
  CancelledError() : Error("The work was cancelled: its run is being stopped") {}
};

class CancelToken {
 public:
  // Never cancelled: for work that nothing stops.
  CancelToken() = default;
  // A token that Cancel trips.
  static CancelToken Make();

  bool Cancelled() const;
  // Throws CancelledError once the token is cancelled: the check between a long job's files or blocks.
  void ThrowIfCancelled() const {
    if (Cancelled()) throw CancelledError();
  }
  // Trips the token (once; later calls do nothing) and runs the actions registered by then on this
  // thread, in registration order, outside the token's lock.
  void Cancel() const;

  // Ends its action's registration when destroyed; waits for that action when it is running on another
  // thread (not when on this one), so the action never runs after the registration is gone.
  class Registration {
   public:
    Registration() = default;
    ~Registration();
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

   private:
    friend class CancelToken;
    struct State;
    Registration(std::shared_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    void Release();
    std::shared_ptr<State> state_;
    std::uint64_t id_ = 0;
  };
  // Runs `action` when the token is cancelled: at once, on this thread, when it is already; never for a
  // default token. For work that sleeps or waits on something that Cancelled() cannot wake. The action
  // does not throw.
  [[nodiscard]] Registration OnCancel(std::function<void()> action) const;

  friend bool operator==(const CancelToken& a, const CancelToken& b) { return a.state_ == b.state_; }

 private:
  using State = Registration::State;
  std::shared_ptr<State> state_;
};

}  // namespace engine
