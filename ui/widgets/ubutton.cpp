/*
 * Connects a button's press and release to virtual effects, which UButtonScale implements as scale
 * animations. Its effects share the one tween handle scaling_, so the latest effect takes over
 * from the one before.
 */
#include "ui/widgets/ubutton.h"

#include "engine/core/scene_object.h"
#include "ui/widgets/click_event_listener.h"

void UButtonBase::OnCreate() {
  m_Transform = dynamic_cast<engine::RectTransform*>(GetTransform());
}

void UButtonBase::OnStart() {
  ClickEventListener* listener = ClickEventListener::Get(GetSceneObject());
  // The handlers stay in the listener's lists and can outlive this component, so they hold a
  // handle and do nothing once it is gone.
  engine::Handle<UButtonBase> self(this);
  listener->SetPointerDownHandler([self](engine::SceneObject* go, engine::PointerEventData* e) {
    if (UButtonBase* b = self.Get()) b->ButtonDownEffect(go, e);
  });
  listener->SetPointerUpHandler([self](engine::SceneObject* go, engine::PointerEventData* e) {
    if (UButtonBase* b = self.Get()) b->ButtonUpEffect(go, e);
  });
  // Read before any press effect has run through these handlers, so it holds the resting scale
  // that a release returns to.
  OriginScale = GetTransform()->LocalScale();
}

void UButtonScale::ScaleTo(engine::Vector3 scale, float duration) {
  scaling_.Kill();
  scaling_ = engine::Tweens::Scale(GetTransform(), scale, duration);
}

void UButtonScale::ButtonDownEffect(engine::SceneObject*, engine::PointerEventData*) {
  ScaleTo(engine::Vector3(scaleXOnPressed, scaleYOnPressed, 1.0f), scaleDurationOnPressed);
}

void UButtonScale::ButtonUpEffect(engine::SceneObject*, engine::PointerEventData*) {
  ScaleTo(OriginScale, scaleDurationOnReleased);
  engine::Handle<UButtonScale> self(this);
  scaling_.OnComplete([self] {
    UButtonScale* b = self.Get();
    if (!b || !b->upFunc) return;
    engine::LuaFunction call = b->upFunc;
    // Cleared before the call, so a new upFunc set by the called function is kept for the next
    // release.
    b->upFunc = engine::LuaFunction();
    call.Call();
  });
}

void UButtonScale::ButtonSelectEffect() {
  ScaleTo(engine::Vector3(scaleOnSelected, scaleOnSelected, scaleOnSelected), scaleDurationOnSelected);
}

void UButtonScale::ButtonDeselectEffect() {
  ScaleTo(engine::Vector3(1.0f, 1.0f, 1.0f), scaleDurationOnDeselected);
}
