#pragma once
// FightCamera: what the fight asks of the battle camera. The camera manager stands above the fight (it
// reads the units and the attack's flag) and implements this; the start-up composition installs how it is
// reached (FightCamera::provider: the camera manager's singleton, made on first use). Without a provider,
// or when it yields none, the fight runs without a camera: the end of an attack clears the playing flag
// itself and the battle scene's anchors are the most recently woken ones. Main thread only.

#include <functional>

#include "foundation/services/slot.h"

namespace engine {
class Component;
}
class SceneComponent;

// What the units' pop-up canvases ask of the battle camera's controller; the controller component
// implements it.
class FightCameraCtrl {
 public:
  // A shake of the skill camera is running.
  virtual bool GetIsShakeCamera() const = 0;

 protected:
  ~FightCameraCtrl() = default;
};

class FightCamera {
 public:
  using Provider = std::function<FightCamera*()>;

  // Ends the skill camera after the last block of an attack; clears FightManager::isPlaying.
  virtual void BackToIdleCameraSate() = 0;
  // Leaving or resetting a fight.
  virtual void Clear() = 0;
  // Records the camera's current pose as its previous pose (the start of an attack).
  virtual void RecordCurCameraData() = 0;
  // The battle scene's anchors the camera has bound, or none.
  virtual SceneComponent* BattleScene() const = 0;
  // The controller component of the battle camera (a FightCameraCtrl), or none.
  virtual engine::Component* CameraCtrl() const = 0;

  // How the camera is reached. Default: no camera.
  static foundation::Slot<Provider> provider;
  // The provider's camera, or none.
  static FightCamera* Get();

 protected:
  ~FightCamera() = default;
};
