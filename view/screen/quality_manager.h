#pragma once
// QualityManager: the engine's quality level, the listeners of its changes and the projector-shadow
// settings of each level. The level drives shadows, the colour adjustment, particle quality and the shadow
// kind of fight units; levels 0, 1 and 2 are used. Main thread only.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/lua/lua_ref.h"
#include "foundation/services/singleton.h"

class QualityManager : public Quillmore::ASingleton<QualityManager> {
 public:
  // A listener of level changes: takes the new level. Copies of one callback are equal; callbacks made
  // from a script function are equal when they call the same function, so a script can remove what it
  // added by passing the function again.
  class OnQualityChanged {
   public:
    OnQualityChanged() = default;
    OnQualityChanged(std::nullptr_t) {}
    template <typename F>
    requires std::invocable<F&, std::int32_t> &&
        (!std::same_as<std::decay_t<F>, OnQualityChanged>)OnQualityChanged(F f) {
      std::function<void(std::int32_t)> call(std::move(f));
      if (call) call_ = std::make_shared<std::function<void(std::int32_t)>>(std::move(call));
    }
    // None for an empty function.
    static OnQualityChanged FromScript(const engine::LuaFunction& function);

    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()(std::int32_t level) const {
      if (call_) (*call_)(level);
    }
    bool operator==(const OnQualityChanged& other) const;

   private:
    std::shared_ptr<std::function<void(std::int32_t)>> call_;
    engine::LuaFunction script_;
  };

  // Appends the callback (a callback may be added more than once); a none callback is not added and logs
  // "Added quality callback is null".
  void AddQualityChangeDelegate(OnQualityChanged callback);
  // Removes the first equal callback; a none callback logs "Remove quality callback is null".
  void RemoveQualityChangeDelegate(const OnQualityChanged& callback);

  // When `quality` differs from the engine's level: sets the level, then calls every callback in
  // registration order with it (the list is read anew before each call, so callbacks may add or remove
  // others), then applies the level's shadow settings. Nothing when the level is already `quality`.
  void SetQuality(std::int32_t quality);
  // Applies the shadow settings of the current level again.
  void UpdateShadowProject();

  // The engine's current quality level.
  static std::int32_t currentQuality();

  const std::vector<OnQualityChanged>& eventDelegates() const { return eventDelegates_; }

 private:
  // The projector-shadow settings of a level: nothing without a shadow manager, nor for a level outside
  // 0 to 2.
  static void ApplyShadowSettings(std::int32_t level);

  std::vector<OnQualityChanged> eventDelegates_;
};
