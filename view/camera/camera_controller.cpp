/*
 * Drives the battle camera's drag, shake and stored poses. Each late frame takes a shake step,
 * then a drag step if the pointer asks for one; both meet in shakeOffset, which a turning drag
 * adds to the camera itself and which otherwise goes to the offset extension. notShakeScenePos
 * carries the shake-free position from one drag to the next, so the methods that place the camera
 * also write it. RecordCurCameraData must run before BackToPreviewCameraState, whose field of view
 * and clip planes are otherwise 0. The components further down keep their own state.
 */
#include "view/camera/camera_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/platform/device.h"
#include "engine/render/light.h"
#include "engine/scene/physics.h"
#include "fight/scene_component.h"
#include "view/camera/camera_manager.h"

namespace {

// Chooses between touch and mouse input in DragRequested.
bool OnPhone() {
  const engine::RuntimePlatform p = engine::Device::Facts().platform;
  return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhonePlayer;
}

}  // namespace

void CameraController::Describe(engine::TypeBuilder<CameraController>& t) {
  t.Field("sceneCamera", &CameraController::sceneCamera)
      .Field("rotateEuler", &CameraController::rotateEuler)
      .Field("targetHeros", &CameraController::targetHeros)
      .Field("bossCameraPos", &CameraController::bossCameraPos)
      .Field("bossCameraRotate", &CameraController::bossCameraRotate);
}

void CameraController::OnCreate() {
  DataListener = std::make_shared<ZAL::DataListener::DataListenerService>();
  ZAL::DataListener::DataListenerTools::AddData(*DataListener, CameraEvent::Reset);
  ZAL::DataListener::DataListenerTools::AddData(*DataListener, CameraEvent::Draging);
  notShakeScenePos = startPos;
}

void CameraController::OnStart() {
  if (!sceneCamera) sceneCamera = GetSceneObject()->GetComponent<engine::Camera>();
}

// The fallback lets the pose methods work before OnStart has filled sceneCamera. The result can
// still be null, so callers test it.
engine::Camera* CameraController::Cam() const {
  if (engine::Camera* cam = sceneCamera.Get()) return cam;
  return GetSceneObject()->GetComponent<engine::Camera>();
}

// The shake step must come before the drag step, because a turning drag adds shakeOffset to the
// camera position and then zeroes it. bTouch marks such a frame, so the extension does not receive
// the same displacement as well.
void CameraController::OnLateUpdate() {
  bTouch = false;
  shakeOffset = engine::Vector3::Zero;
  if (isShakeCamera) ShakeCamera();
  if (!isLockCamera && DragRequested()) MoveCamera();
  // Added, not set: over a shake the offset wanders by one displacement a frame until the shake stops.
  if (!bTouch)
    if (engine::CameraOffsetExtension* offset = virtualCameraOffset.Get()) offset->offset += shakeOffset;
}

// On a phone exactly one finger must be down and moving; elsewhere holding mouse button 0 is
// enough, even with the pointer still.
bool CameraController::DragRequested() const {
  if (OnPhone()) {
    if (engine::Input::TouchCount() != 1 || !CameraManager::IsPointerOverUI()) return false;
    const engine::SceneObject* ui = CameraManager::GetClickUI();
    return ui && ui->Name() == "fightuimask" && engine::Input::GetTouch(0).phase == engine::TouchPhase::Moved;
  }
  if (!CameraManager::IsPointerOverUI()) return false;
  const engine::SceneObject* ui = CameraManager::GetClickUI();
  return ui && ui->Name() == "fightuimask" && engine::Input::GetMouseButton(0);
}

void CameraController::MoveCamera() {
  const engine::Vector2 axes = engine::Input::PointerAxes();
  XX = axes.x;
  YY = axes.y;
  // Only a mainly horizontal movement beyond 0.5 turns the camera: axes (0.8, 0.3) do, while (0.4,
  // 0.1) and (0.8, 0.9) do not. The size of the turn depends on the frame time, not on how far the
  // pointer moved.
  if (std::abs(XX) >= std::abs(YY) && (XX < -0.5f || XX > 0.5f)) {
    const engine::Vector3 axis = XX < -0.5f ? engine::Vector3(0, -1, 0) : engine::Vector3(0, 1, 0);
    bTouch = true;
    isShiftCamera = true;
    ZAL::DataListener::DataListenerTools::SetData(*DataListener, CameraEvent::Draging, std::any(), true);
    const CameraManager* manager = CameraManager::Instance();
    const SceneComponent* scene = manager ? manager->sceneComponent.Get() : nullptr;
    const engine::Transform* centre = scene ? scene->worldCenter.Get() : nullptr;
    const engine::Vector3 pivot = centre ? centre->Position() : engine::Vector3::Zero;
    const float angle = rotateEuler * engine::Time::DeltaTime();
    // Turning the shake-free position rather than the live one keeps shake offsets from building
    // up in the orbit. At 90 degrees per second, a frame of 0.02 seconds turns 1.8 degrees.
    notShakeScenePos = pivot + engine::Quaternion::AngleAxis(angle, axis) * (notShakeScenePos - pivot);
    shakeScenePos = notShakeScenePos + shakeOffset;
    if (engine::Camera* cam = Cam()) {
      engine::Transform* t = cam->GetTransform();
      t->SetPosition(shakeScenePos);
      // Multiplying on the left turns the camera about the same world axis and by the same angle
      // as its position, so the pivot keeps its place in the view.
      t->SetRotation(engine::Quaternion::AngleAxis(angle, axis) * t->Rotation());
    }
    shakeOffset = engine::Vector3::Zero;
  }
  HandleCameraShelter();
  RecordSceneCamera();
}

void CameraController::StartShakeCamera(engine::CameraOffsetExtension* camera, float time, float amplitude,
                                        float frequency, std::function<void()> action) {
  // Must precede the assignments: run after them, it would clear the new camera's handle and call
  // the new end action at once.
  StopShakeCamera();
  shakeTime = time;
  shakeAmount = amplitude;
  decreaseFactor = frequency;
  shakeEndAction = std::move(action);
  isShakeCamera = true;
  shakeOffset = engine::Vector3::Zero;
  virtualCameraOffset = camera;
}

void CameraController::ShakeCamera() {
  if (shakeTime > 0) {
    shakeOffset = engine::Random::Shared().InsideUnitSphere() * shakeAmount;
    // With shakeTime 1 and decreaseFactor 2 the shake lasts about half a second. A factor of 0
    // never runs it down, so only StopShakeCamera ends it.
    shakeTime -= engine::Time::DeltaTime() * decreaseFactor;
  } else {
    shakeOffset = engine::Vector3::Zero;
    shakeTime = 0;
    StopShakeCamera();
  }
}

void CameraController::StopShakeCamera() {
  isShakeCamera = false;
  if (engine::CameraOffsetExtension* offset = virtualCameraOffset.Get())
    offset->offset = engine::Vector3::Zero;
  virtualCameraOffset = nullptr;
  // Taken out before the call: the action may start the next shake.
  std::function<void()> action = std::move(shakeEndAction);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly; otherwise a
  // later stop might call the action again.
  shakeEndAction = nullptr;
  if (action) action();
}

void CameraController::SetCameraDragLock(bool b) {
  engine::Log::Info("改变相机锁定为{0}", b ? "True" : "False");
  // The lock blocks drag steps only; a running shake carries on.
  isLockCamera = b;
}

void CameraController::RecordSceneCamera() {
  if (isRecorded) return;
  engine::Camera* cam = Cam();
  if (!cam) return;
  // Set only once a camera has been found, so a call without one does not use up the single
  // recording.
  isRecorded = true;
  const engine::Transform* t = cam->GetTransform();
  startPos = t->Position();
  startRotation = t->EulerAngles();
  startFieldofView = cam->fieldOfView;
  startNear = cam->nearClipPlane;
  startFar = cam->farClipPlane;
  notShakeScenePos = startPos;
}

void CameraController::RecordCurCameraData() {
  engine::Camera* cam = Cam();
  if (!cam) return;
  const engine::Transform* t = cam->GetTransform();
  prePos = t->Position();
  preRotation = t->EulerAngles();
  preFieldofView = cam->fieldOfView;
  preNear = cam->nearClipPlane;
  preFar = cam->farClipPlane;
}

void CameraController::BackToPreviewCameraState() {
  engine::Camera* cam = Cam();
  if (!cam) return;
  engine::Transform* t = cam->GetTransform();
  // Detached first, so that the pose written next is not relative to a parent that is about to go.
  t->SetParent(nullptr, true);
  t->SetPosition(prePos);
  t->SetEulerAngles(preRotation);
  cam->fieldOfView = preFieldofView;
  cam->nearClipPlane = preNear;
  cam->farClipPlane = preFar;
  // Without this the next drag step would start from the old orbit position and make the camera
  // jump.
  notShakeScenePos = prePos;
}

void CameraController::ResetSceneCamera() {
  engine::Camera* cam = Cam();
  if (!cam) return;
  engine::Transform* t = cam->GetTransform();
  t->SetParent(nullptr, true);
  cam->fieldOfView = startFieldofView;
  cam->nearClipPlane = startNear;
  cam->farClipPlane = startFar;
  isShiftCamera = false;
  engine::Log::Info("普通视角");
  t->SetPosition(startPos);
  t->SetEulerAngles(startRotation);
  notShakeScenePos = startPos;
  // The start pose also becomes the previous pose, so a later BackToPreviewCameraState returns
  // here and not to an older view.
  RecordCurCameraData();
  HandleCameraShelter();
}

void CameraController::SetBossCameraData() {
  if (engine::Camera* cam = Cam()) {
    engine::Transform* t = cam->GetTransform();
    t->SetPosition(bossCameraPos);
    t->SetEulerAngles(bossCameraRotate);
  }
  // Written even when there is no camera. The lens values are not changed here, so the record
  // below pairs the boss pose with the current ones.
  notShakeScenePos = bossCameraPos;
  RecordCurCameraData();
  HandleCameraShelter();
}

void CameraController::HandleCameraShelter() {
  // Shown again before the list is cleared, since the list is the only record here of which walls
  // were hidden.
  for (const auto& wall : colliderObjects)
    if (wall) wall->SetActive(true);
  colliderObjects.clear();
  const engine::Vector3 from = GetTransform()->Position();
  for (const auto& hero : targetHeros) {
    if (!hero) continue;
    const engine::Vector3 v = hero->Position() - from;
    // The ray is as long as the distance to the hero, so walls behind the hero are left alone.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(from, v.Normalized(), v.Magnitude())) {
      engine::BoxCollider* collider = hit.collider.Get();
      if (!collider) continue;
      engine::SceneObject* object = collider->GetSceneObject();
      // One wall can lie in front of several heroes or be hit through several colliders; this
      // keeps a single entry for it.
      const bool listed = std::any_of(colliderObjects.begin(), colliderObjects.end(),
                                      [object](const auto& h) { return h.Get() == object; });
      if (listed || !object->CompareTag("Wall")) continue;
      colliderObjects.emplace_back(object);
      object->SetActive(false);
    }
  }
}

// Brings an angle from the 0 to 360 range into a signed one: 350 gives -10, while 180 stays 180.
float CameraController::CheckAngle(float value) {
  if (value == 0) return 0;
  if (value > 180) return value - 360;
  return value;
}

void ShakeCamera::Describe(engine::TypeBuilder<ShakeCamera>& t) {
  t.Field("shakeAmount", &ShakeCamera::shakeAmount);
}

void ShakeCamera::Shake(float time, engine::Vector3 amount, float rate_) {
  // A call during a shake starts the count afresh. If there is no main camera now, the transform
  // from an earlier call is kept.
  currentTime = totalTime = time;
  shakeAmount = amount;
  frameCount = 0;
  frameTime = 0;
  rate = rate_;
  isShake = true;
  if (engine::Camera* main = engine::Camera::Main()) mainCameraTrans = main->GetTransform();
}

void ShakeCamera::Stop() {
  frameCount = 0;
  rate = 0;
  frameTime = 0;
  currentTime = 0;
  totalTime = 0;
  shakeAmount = engine::Vector3(1, 1, 1);
  isShake = false;
}

void ShakeCamera::OnUpdate() {
  if (!isShake) return;
  if (currentTime > 0 && totalTime > 0) {
    const float dt = engine::Time::DeltaTime();
    frameTime += dt;
    // With rate 0 the step interval is infinite: no step ever runs.
    if (frameTime > 1.0f / rate) {
      // Even steps go against the amount and odd ones along it, shrinking as time runs out: with
      // an x amount of 1 and half the time left, an even step moves x by -0.5.
      frameTime = 0;
      const engine::Vector3 step =
          (frameCount % 2 == 0 ? shakeAmount * -1.0f : shakeAmount) * (currentTime / totalTime);
      if (engine::Transform* t = mainCameraTrans.Get()) t->SetPosition(t->Position() + step);
      ++frameCount;
    }
    currentTime -= dt;
  } else {
    Stop();
  }
}

void GetDirection::Describe(engine::TypeBuilder<GetDirection>& t) {
  t.Property("direction", [](const GetDirection& g) { return g.direction; });
}

void GetDirection::OnUpdate() {
  direction = GetTransform()->Forward();
}

void CaluLightPos::Describe(engine::TypeBuilder<CaluLightPos>& t) {
  t.Field("LightDir", &CaluLightPos::LightDir).Field("OldLightPos", &CaluLightPos::OldLightPos);
}

void CaluLightPos::OnStart() {
  DirLight = GetSceneObject()->GetComponent<engine::Light>();
  // Decided once at start; without a light on the object, LightDir keeps the value it has.
  hasLight = static_cast<bool>(DirLight);
}

void CaluLightPos::OnUpdate() {
  // With no rotation, the default OldLightPos (0, 0, 1) gives (0, 0, -1).
  if (hasLight) LightDir = (GetTransform()->LocalRotation() * OldLightPos) * -1.0f;
}
