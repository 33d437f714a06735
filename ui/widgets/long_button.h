#pragma once
// LongButton: a press-and-hold action. Held `delay` seconds of scaled game time without a drag, it calls
// OnClickEvent once, before the release; a drag in progress holds the action back. The handlers receive
// the button's object; scripts set them.

#include <functional>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"

class LongButton : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IBeginDragHandler,
                   public engine::IEndDragHandler {
  ZR5_TYPE(LongButton, engine::Component, "LongButton")

 public:
  using Handler = std::function<void(engine::SceneObject*)>;

  static void Describe(engine::TypeBuilder<LongButton>& t) {
    t.Field("delay", &LongButton::delay)
        .Field("isDown", &LongButton::isDown)
        .Field("isDrag", &LongButton::isDrag)
        .Field("lastIsDownTime", &LongButton::lastIsDownTime);
  }

  // Seconds to hold (default 1).
  float delay = 1.0f;
  bool isDown = false;
  bool isDrag = false;
  // Scaled game time of the press (and of the action).
  float lastIsDownTime = 0.0f;
  Handler OnPointerDownEvent;
  Handler OnPointerUpEvent;
  Handler OnClickEvent;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;

 protected:
  void OnUpdate() override;
};
