#pragma once
// CameraController: the component on the battle scene's main camera that owns the camera between
// timelines. It turns the camera about the battle's world centre while the player drags over the fight
// screen's drag area ("fightuimask"), shakes the camera-offset extension of the skill camera in use, keeps
// a start pose, a previous pose and a boss pose and puts them back, and hides the walls between itself and
// the heroes listed in targetHeros. Its per-frame work runs after the frame's updates. Not visible to
// scripts (scripts reach it as a component through CameraManager.cameraCtrl).
//
// Beside it: ShakeCamera, a stand-alone shake of the main camera's position; GetDirection, which publishes
// its object's forward direction; CaluLightPos, which turns a stored light direction by its object's
// rotation. Scene data may carry them; nothing here calls them.

#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "fight/fight_camera.h"
#include "foundation/services/data_listener_service.h"
#include "foundation/text/enum_helper.h"

class CameraController : public engine::Component, public FightCameraCtrl {
  ZR5_TYPE(CameraController, engine::Component, "CameraController")

 public:
  // The names of the data slots on DataListener.
  enum class CameraEvent : int { Reset = 0, Draging = 1, End = 2 };

  static void Describe(engine::TypeBuilder<CameraController>& t);

  engine::Handle<engine::Camera> sceneCamera;  // taken from the same object at start when not set
  bool isLockCamera = false;
  float rotateEuler = 90;  // degrees per second of scaled time
  bool isShakeCamera = false;
  float shakeTime = 0;
  float shakeAmount = 0.7f;
  float decreaseFactor = 1;
  std::vector<engine::Handle<engine::Transform>> targetHeros;
  std::vector<engine::Handle<engine::SceneObject>> colliderObjects;
  std::function<void()> shakeEndAction;
  engine::Vector3 shakeOffset;
  bool isShiftCamera = false;
  engine::Handle<engine::CameraOffsetExtension> virtualCameraOffset;
  engine::Vector3 bossCameraPos{0.909f, 1.75f, -6.553f};
  engine::Vector3 bossCameraRotate{2.432f, -9.565001f, 0};
  std::shared_ptr<ZAL::DataListener::DataListenerService> DataListener;
  bool bTouch = false;
  float XX = 0, YY = 0;
  engine::Vector3 shakeScenePos;
  engine::Vector3 notShakeScenePos;
  engine::Vector3 startPos{-5.593626f, 5.4f, -4.300669f};
  engine::Vector3 startRotation{38, 51, 0};
  float startFieldofView = 45, startNear = 0.1f, startFar = 100;
  engine::Vector3 prePos, preRotation;
  float preFieldofView = 0, preNear = 0, preFar = 0;
  bool isRecorded = false;

  // Completes a running shake (its end action is called), then shakes `camera` for `time` seconds, its
  // offset a random point of the unit ball times `amplitude` each frame, the time running down `frequency`
  // times as fast as scaled time; `action` is called once when the shake ends.
  void StartShakeCamera(engine::CameraOffsetExtension* camera, float time, float amplitude, float frequency,
                        std::function<void()> action);
  // Ends the shake: the extension's offset back to zero, the end action called and dropped.
  void StopShakeCamera();
  bool GetIsShakeCamera() const override { return isShakeCamera; }
  void SetCameraDragLock(bool b);
  bool GetIsDragCameraLock() const { return isLockCamera; }
  bool IsShiftCamera() const { return !isLockCamera && isShiftCamera; }
  // The first call only: the live camera's pose becomes the start pose.
  void RecordSceneCamera();
  // The live camera's pose becomes the previous pose.
  void RecordCurCameraData();
  // Unparents the camera and puts the previous pose back.
  void BackToPreviewCameraState();
  // Unparents the camera and puts the start pose back.
  void ResetSceneCamera();
  void SetBossCameraData();
  // Shows the walls hidden before, then hides those between the controller and each of targetHeros.
  void HandleCameraShelter();
  // One drag step from this frame's pointer axes.
  void MoveCamera();
  // One shake step.
  void ShakeCamera();
  // 0 gives 0, a value above 180 gives value - 360, any other is returned unchanged.
  static float CheckAngle(float value);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  // Whether this frame's pointer is on the drag area in the way that drags.
  bool DragRequested() const;
  engine::Camera* Cam() const;
};

template <>
struct Quillmore::EnumTags<CameraController::CameraEvent> {
  static const Quillmore::EnumType& Type() {
    static const Quillmore::EnumType type{"CameraController.CameraEvent",
                                          {{"Reset", {}}, {"Draging", {}}, {"End", {}}}};
    return type;
  }
};

class ShakeCamera : public engine::Component {
  ZR5_TYPE(ShakeCamera, engine::Component, "ShakeCamera")

 public:
  static void Describe(engine::TypeBuilder<ShakeCamera>& t);

  engine::Vector3 shakeAmount{1, 1, 1};
  float currentTime = 0, totalTime = 0, rate = 0, frameTime = 0;
  bool isShake = false;
  int frameCount = 0;
  engine::Handle<engine::Transform> mainCameraTrans;

  // Shakes the main camera's position for `time` seconds, `rate` steps per second, each step the amount
  // (alternating in sign) times the share of the time left.
  void Shake(float time, engine::Vector3 amount, float rate);
  // Ends the shake; the steps already taken stay on the camera.
  void Stop();

 protected:
  void OnUpdate() override;
};

class GetDirection : public engine::Component {
  ZR5_TYPE(GetDirection, engine::Component, "GetDirection")

 public:
  static void Describe(engine::TypeBuilder<GetDirection>& t);
  engine::Vector3 direction;

 protected:
  void OnUpdate() override;
};

class CaluLightPos : public engine::Component {
  ZR5_TYPE(CaluLightPos, engine::Component, "CaluLightPos")

 public:
  static void Describe(engine::TypeBuilder<CaluLightPos>& t);
  engine::Vector3 LightDir{1, 1, 1};
  engine::Vector3 OldLightPos{0, 0, 1};
  engine::Handle<engine::Component> DirLight;
  bool hasLight = false;

 protected:
  void OnStart() override;
  void OnUpdate() override;
};
