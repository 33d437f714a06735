#pragma once
// Button press animations. UButtonBase hooks its effects to the press and release of the object's click
// listener when it starts and records the scale it started with; UButtonScale shrinks the button while it
// is pressed and brings it back on release, calling upFunc once when the release animation ends.

#include "engine/core/component.h"
#include "engine/lua/lua_ref.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_data.h"
#include "engine/ui/rect_transform.h"

class UButtonBase : public engine::Component {
  ZR5_TYPE(UButtonBase, engine::Component, "UButtonBase")

 public:
  static void Describe(engine::TypeBuilder<UButtonBase>& t) {
    t.Field("m_Transform", &UButtonBase::m_Transform).Field("OriginScale", &UButtonBase::OriginScale);
  }

  engine::Handle<engine::RectTransform> m_Transform;
  // The local scale when the component started.
  engine::Vector3 OriginScale{1.0f, 1.0f, 1.0f};

  // The effects; all empty here.
  virtual void ButtonHover(engine::SceneObject* /*go*/, bool /*isValue*/) {}
  virtual void ButtonDownEffect(engine::SceneObject* /*go*/, engine::PointerEventData* /*eventData*/) {}
  virtual void ButtonUpEffect(engine::SceneObject* /*go*/, engine::PointerEventData* /*eventData*/) {}
  virtual void ButtonEnterEffect() {}
  virtual void ButtonExitEffect() {}
  virtual void ButtonSelectEffect() {}
  virtual void ButtonDeselectEffect() {}

 protected:
  void OnCreate() override;
  void OnStart() override;
};

class UButtonScale : public UButtonBase {
  ZR5_TYPE(UButtonScale, UButtonBase, "UButtonScale")

 public:
  static void Describe(engine::TypeBuilder<UButtonScale>& t) {
    t.Field("scaleXOnPressed", &UButtonScale::scaleXOnPressed)
        .Field("scaleYOnPressed", &UButtonScale::scaleYOnPressed)
        .Field("scaleDurationOnPressed", &UButtonScale::scaleDurationOnPressed)
        .Field("scaleDurationOnReleased", &UButtonScale::scaleDurationOnReleased)
        .Field("scaleOnSelected", &UButtonScale::scaleOnSelected)
        .Field("scaleDurationOnSelected", &UButtonScale::scaleDurationOnSelected)
        .Field("scaleDurationOnDeselected", &UButtonScale::scaleDurationOnDeselected);
  }

  float scaleXOnPressed = 0.8f;
  float scaleYOnPressed = 0.8f;
  float scaleDurationOnPressed = 0.3f;
  float scaleDurationOnReleased = 0.3f;
  float scaleOnSelected = 1.05f;
  float scaleDurationOnSelected = 0.1f;
  float scaleDurationOnDeselected = 0.1f;
  // Called once after a release animation, then cleared; nothing in the system sets it.
  engine::LuaFunction upFunc;

  void ButtonHover(engine::SceneObject*, bool) override {}
  void ButtonDownEffect(engine::SceneObject* go, engine::PointerEventData* eventData) override;
  void ButtonUpEffect(engine::SceneObject* go, engine::PointerEventData* eventData) override;
  void ButtonSelectEffect() override;
  void ButtonDeselectEffect() override;

 private:
  // A new scale animation replaces the one still running.
  void ScaleTo(engine::Vector3 scale, float duration);
  engine::Tween scaling_;
};
