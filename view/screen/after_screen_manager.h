#pragma once
// AfterScreenManager: the switches of the screen effects on the cameras. Every effect component registers
// one item under its kind when it wakes and removes it when destroyed; EnableAfterScreen switches every
// registered effect of a kind, and each effect reacts only when the request names its own camera.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/services/singleton.h"

class AfterScreenManager : public Quillmore::ASingleton<AfterScreenManager> {
 public:
  // The kinds of screen effect.
  enum class EventType : std::int32_t {
    GuassBlur = 0,
    ColorAdjust = 1,
    Wave = 2,
    Scale = 3,
    RenderAfterPost = 4,
    HighLight = 5
  };
  // The camera an effect belongs to.
  enum class EffectUseType : std::int32_t {
    MainCamera = 0,
    UICamera = 1,
    NPCCamera = 2,
    WaveCamera = 3,
    PlotCamera = 4
  };

  // An effect's switch: takes whether to switch on and the camera the request names. Copies of one
  // callback are equal; two callbacks made apart are not, even from the same function.
  class EventA {
   public:
    EventA() = default;
    template <typename F>
    requires std::invocable<F&, bool, EffectUseType> &&(!std::same_as<std::decay_t<F>, EventA>)EventA(F f) {
      std::function<void(bool, EffectUseType)> call(std::move(f));
      if (call) call_ = std::make_shared<std::function<void(bool, EffectUseType)>>(std::move(call));
    }
    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()(bool Enable, EffectUseType useType) const {
      if (call_) (*call_)(Enable, useType);
    }
    bool operator==(const EventA& other) const { return call_ == other.call_; }

   private:
    std::shared_ptr<std::function<void(bool, EffectUseType)>> call_;
  };

  // A registration: equal when both fields are.
  struct EventItem {
    EventA eventA;
    EventType eventType = EventType::GuassBlur;
    bool operator==(const EventItem& other) const = default;
  };

  // A request to switch the blur on while the configured quality (User_Config::quality) is 0 is ignored.
  // Otherwise every item of `type` is called with (`Enable`, `useType`) in registration order; items
  // removed during the pass are skipped, items added during it wait for the next request.
  void EnableAfterScreen(EventType type, bool Enable, EffectUseType useType);

  // Registered items, in registration order; one per living effect component.
  std::vector<EventItem> events;

  // Appends the item (an effect waking); RemoveEvent takes the first equal one (an effect destroyed).
  void AddEvent(EventItem item) { events.push_back(std::move(item)); }
  void RemoveEvent(const EventItem& item);
};
