#pragma once
// Components: the behaviour attached to scene objects. The frame loop calls their hooks; a component's
// routines and delayed calls live and die with it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/type_info.h"
#include "engine/routine/routine.h"

namespace engine {

class SceneObject;
class Transform;

class Component : public Object {
  ZR5_TYPE(Component, Object, "Engine.Component")

 public:
  Component() = default;
  ~Component() override;

  SceneObject* GetSceneObject() const { return owner_; }
  Transform* GetTransform() const;
  // A component carries its scene object's name.
  const std::string& Name() const override;
  void SetName(std::string name) override;

  // The enabled flag; enable and disable hooks run when the effective state changes.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Starts a routine on this component; it runs at once up to its first wait. On an object that is not
  // active in the hierarchy nothing starts: an error is logged and the handle reads as not running.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Calls of a described method without arguments, by name, after `delay` seconds of scaled time, and for
  // the repeated form again every `interval` seconds. They end when the component is destroyed.
  void CallLater(std::string_view method, float delay);
  void CallRepeating(std::string_view method, float delay, float interval);
  void CancelCalls(std::string_view method);
  void CancelAllCalls();
  bool IsCalling(std::string_view method) const;
  bool IsCalling() const;

  // Hooks. Overrides need not call the base; every hook is caught at its boundary if it throws.
  virtual void OnCreate() {}      // once, when added to (or first activated on) an active object
  virtual void OnEnable() {}      // each time it becomes enabled on an active object
  virtual void OnStart() {}       // once, before its first update (or fixed step)
  virtual void OnUpdate() {}      // every frame
  virtual void OnLateUpdate() {}  // every frame, after updates and routines
  virtual void OnFixedStep() {}   // every fixed step
  virtual void OnGui() {}         // in each interface pass of a frame (engine/core/gui.h)
  virtual void OnDisable() {}     // each time it stops being enabled on an active object
  virtual void OnDestroy() {}     // once, when destroyed (only if OnCreate ran)
  virtual void OnPause(bool /*paused*/) {}
  virtual void OnQuit() {}

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;     // OnCreate ran
  bool enableHook_ = false;  // OnEnable ran and OnDisable has not since
  bool started_ = false;
  bool destroyPending_ = false;
  bool startQueued_ = false;  // listed for the start pass
  std::uint64_t attachOrder_ = 0;
};

}  // namespace engine
