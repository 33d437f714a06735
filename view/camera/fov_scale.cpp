#include "view/camera/fov_scale.h"

#include "engine/core/time.h"

void FovScale::Describe(engine::TypeBuilder<FovScale>& t) {
  t.Field("delay", &FovScale::delay)
      .Field("fov", &FovScale::fov)
      .Field("toTime", &FovScale::toTime)
      .Field("resetTime", &FovScale::resetTime)
      .Field("stayTime", &FovScale::stayTime);
}

void FovScale::SetFovValue(float delay_, float fov_, float toTime_, float resetTime_, float stayTime_,
                           engine::SceneObject* /*go*/) {
  delay = delay_;
  fov = fov_;
  toTime = toTime_;
  resetTime = resetTime_;
  stayTime = stayTime_;
  start = true;
  mainCamera = engine::Camera::Main();
  defaultFov = currentFov = mainCamera ? mainCamera->fieldOfView : 0;
  // A zero time has no speed: the first step lands on the target (an infinite or NaN speed would carry the
  // field of view off to infinity or NaN and never end the pulse).
  speed = toTime > 0 ? (fov - defaultFov) / toTime : 0;
}

void FovScale::OnUpdate() {
  if (!start) return;
  const float dt = engine::Time::DeltaTime();
  if (reset) {
    stayTime -= dt;
    if (stayTime > 0) return;
  }
  delay -= dt;
  if (delay > 0) return;
  const bool land = !reset && toTime <= 0;
  if (land)
    currentFov = fov;
  else
    currentFov += speed * dt;
  engine::Camera* cam = mainCamera.Get();
  if (!reset && (land || (currentFov <= fov && speed < 0) || (currentFov >= fov && speed > 0))) {
    // The return starts after the hold from the value that passed the target.
    reset = true;
    speed = resetTime > 0 ? (defaultFov - fov) / resetTime : 0;
    if (cam) cam->fieldOfView = fov;
  } else if (reset && (resetTime <= 0 || speed == 0 || (currentFov >= defaultFov && speed > 0) ||
                       (currentFov <= defaultFov && speed < 0))) {
    // A zero return time, or nothing to return, lands on the start value at once.
    if (cam) cam->fieldOfView = defaultFov;
    engine::Destroy(this);
  } else if (cam) {
    cam->fieldOfView = currentFov;
  }
}

void FovScale::OnDestroy() {
  if (engine::Camera* cam = mainCamera.Get()) cam->fieldOfView = defaultFov;
}
