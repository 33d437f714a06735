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
  // toTime 0 gives an infinite speed: the first step passes the target, which then shows at once.
  speed = (fov - defaultFov) / toTime;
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
  currentFov += speed * dt;
  engine::Camera* cam = mainCamera.Get();
  if (!reset && ((currentFov <= fov && speed < 0) || (currentFov >= fov && speed > 0))) {
    // The return starts after the hold from the value that passed the target.
    reset = true;
    speed = (defaultFov - fov) / resetTime;
    if (cam) cam->fieldOfView = fov;
  } else if (reset && ((currentFov >= defaultFov && speed > 0) || (currentFov <= defaultFov && speed < 0))) {
    if (cam) cam->fieldOfView = defaultFov;
    engine::Destroy(this);
  } else if (cam) {
    cam->fieldOfView = currentFov;
  }
}

void FovScale::OnDestroy() {
  if (engine::Camera* cam = mainCamera.Get()) cam->fieldOfView = defaultFov;
}
