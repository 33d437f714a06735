#pragma once
// Timed showing and hiding on templates. UIModelHide shows its objects 0.1 s after each enable exactly
// when its own object is in the layer "SceneEntity"; DelayActiveChild shows `child` some time after each
// enable; DelayEnable shrinks its box collider to (1, 1, 1) until `delay` has passed, then removes itself;
// DelayPlay hides all children on each enable and shows them after `delayTime`; AutoHideObjects shows its
// objects on each enable and hides them after `delayTime`. Times are seconds of scaled game time.

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/scene/physics.h"

class UIModelHide : public engine::Component {
  ZR5_TYPE(UIModelHide, engine::Component, "UIModelHide")

 public:
  static void Describe(engine::TypeBuilder<UIModelHide>& t) {
    t.Field("goList", &UIModelHide::goList).Method("Apply", &UIModelHide::Apply);
  }

  std::vector<engine::Handle<engine::SceneObject>> goList;

  // Every present object of goList active exactly when this object is in the layer "SceneEntity".
  void Apply();

 protected:
  void OnEnable() override;
};

class DelayActiveChild : public engine::Component {
  ZR5_TYPE(DelayActiveChild, engine::Component, "DelayActiveChild")

 public:
  static void Describe(engine::TypeBuilder<DelayActiveChild>& t) {
    t.Field("child", &DelayActiveChild::child)
        .Field("delayTime", &DelayActiveChild::delayTime)
        .Field("time", &DelayActiveChild::time)
        .Field("paused", &DelayActiveChild::paused)
        .Field("invoked", &DelayActiveChild::invoked)
        .Method("Pause", &DelayActiveChild::Pause)
        .Method("Resume", &DelayActiveChild::Resume);
  }

  // Never this object's own transform: that one is neither hidden nor shown.
  engine::Handle<engine::Transform> child;
  float delayTime = 0.0f;
  float time = 0.0f;
  bool paused = false;
  bool invoked = false;
  bool bStart = false;

  void Pause() { paused = true; }
  void Resume() { paused = false; }

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Hide();
  bool Usable() const { return child && child.Get() != GetTransform(); }
};

class DelayEnable : public engine::Component {
  ZR5_TYPE(DelayEnable, engine::Component, "DelayEnable")

 public:
  static void Describe(engine::TypeBuilder<DelayEnable>& t) {
    t.Field("delay", &DelayEnable::delay).Method("Restore", &DelayEnable::Restore);
  }

  float delay = 0.0f;
  engine::Handle<engine::BoxCollider> bc;
  engine::Vector3 defaultSize;

  // The collider's size back, and this component removed.
  void Restore();

 protected:
  void OnStart() override;
};

class DelayPlay : public engine::Component {
  ZR5_TYPE(DelayPlay, engine::Component, "DelayPlay")

 public:
  static void Describe(engine::TypeBuilder<DelayPlay>& t) { t.Field("delayTime", &DelayPlay::delayTime); }

  float delayTime = 0.0f;
  // The children hidden by the last enable.
  std::vector<engine::Handle<engine::Transform>> hideChilds;

 protected:
  // The list starts empty at each enable, and a child destroyed before the reveal is skipped.
  void OnEnable() override;

 private:
  engine::Routine Reveal(float seconds);
  engine::RoutineHandle reveal_;
};

class AutoHideObjects : public engine::Component {
  ZR5_TYPE(AutoHideObjects, engine::Component, "AutoHideObjects")

 public:
  static void Describe(engine::TypeBuilder<AutoHideObjects>& t) {
    t.Field("hideObjects", &AutoHideObjects::hideObjects)
        .Field("delayTime", &AutoHideObjects::delayTime)
        .Field("hide", &AutoHideObjects::hide)
        .Field("showTime", &AutoHideObjects::showTime);
  }

  std::vector<engine::Handle<engine::SceneObject>> hideObjects;
  float delayTime = 0.0f;
  bool hide = false;
  float showTime = 0.0f;

 protected:
  void OnEnable() override;
  void OnUpdate() override;
};
