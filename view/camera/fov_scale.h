#pragma once
// FovScale: a self-removing pulse of the main camera's field of view. After `delay` seconds of scaled time
// it moves to `fov` in `toTime` seconds, holds it for `stayTime`, returns to the starting value in
// `resetTime` and removes itself; however it goes, the camera gets its starting value back. The skill
// system's field-of-view part adds it to the caster.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"

class FovScale : public engine::Component {
  ZR5_TYPE(FovScale, engine::Component, "FovScale")

 public:
  static void Describe(engine::TypeBuilder<FovScale>& t);

  float delay = 0;
  float fov = 0;
  float toTime = 0;
  float resetTime = 0;
  float stayTime = 0;
  float defaultFov = 0;
  float currentFov = 0;
  float speed = 0;  // degrees a second of the current phase, signed
  bool reset = false;
  bool start = false;
  engine::Handle<engine::Camera> mainCamera;

  // Starts the pulse from the main camera's current field of view; `go` is not used. A second call on a
  // running pulse starts the approach again from the current value, its phase kept.
  void SetFovValue(float delay, float fov, float toTime, float resetTime, float stayTime,
                   engine::SceneObject* go);

 protected:
  void OnUpdate() override;
  void OnDestroy() override;
};
