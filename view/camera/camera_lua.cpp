/*
 * Exposes the camera manager and its move types to Lua. The enum is registered first, then the
 * class, whose methods are bound directly or, where they take a callback, through a lambda that
 * moves the std::function on. Handle properties are read as raw pointers, and cameraCtrl and
 * sceneComponent have no setter, so scripts can read but not replace them.
 */
#include "view/camera/camera_lua.h"

#include <functional>

#include "engine/lua/lua_state.h"
#include "fight/scene_entity.h"
#include "view/camera/camera_manager.h"

namespace Brimwick {

// The quoted names are what scripts use, so changing one breaks its callers even if the C++ member
// stays the same. That includes spellings such as BackToIdleCameraSate.
void BindCamera(engine::LuaState& lua) {
  using Action = std::function<void()>;
  // curCameraType below is read and written as this enum. A new enumerator needs its own Value
  // line before scripts can name it.
  engine::LuaEnum<VistrelMoveType>(lua, "VistrelMoveType")
      .Value("MoveSingleSkill", VistrelMoveType::MoveSingleSkill)
      .Value("StaySingleSkill", VistrelMoveType::StaySingleSkill)
      .Value("SpecialSkill", VistrelMoveType::SpecialSkill)
      .Value("AllSkill", VistrelMoveType::AllSkill)
      .Value("BuffSkill", VistrelMoveType::BuffSkill)
      .Value("None", VistrelMoveType::None);
  // Instance is a getter rather than a pointer stored at binding time, so each read asks for the
  // current manager.
  engine::LuaClass<CameraManager>(lua)
      .StaticProperty("Instance", [] { return CameraManager::Instance(); })
      .Static("GetInstance", &CameraManager::GetInstance)
      .Static("DestroySelf", &CameraManager::DestroySelf)
      .Static("IsPointerOverUI", &CameraManager::IsPointerOverUI)
      .Static("GetClickUI", &CameraManager::GetClickUI)
      .Method("Init", [](CameraManager& m, Action a) { m.Init(std::move(a)); })
      .Method("afterLoading", [](CameraManager& m, Action a) { m.afterLoading(std::move(a)); })
      .Method("ShowHideBaseLights", &CameraManager::ShowHideBaseLights)
      .Method("PlayBattleStartTimeLine",
              [](CameraManager& m, Action a) { m.PlayBattleStartTimeLine(std::move(a)); })
      .Method("OnStopBattleStart", &CameraManager::OnStopBattleStart)
      .Method("PlayVictoryTimeLine", [](CameraManager& m, Action a) { m.PlayVictoryTimeLine(std::move(a)); })
      .Method("OnStoppedBackTimeLine", &CameraManager::OnStoppedBackTimeLine)
      .Method("StartCameraShake",
              [](CameraManager& m, float time, float amplitude, float frequency, Action a) {
                // The lambda owns its copy of the callback, so moving it on saves copying the
                // std::function again.
                m.StartCameraShake(time, amplitude, frequency, std::move(a));
              })
      .Method("ChangeCameraState", &CameraManager::ChangeCameraState)
      .Method("BackToIdleCameraSate", &CameraManager::BackToIdleCameraSate)
      .Property(
          "mainCamera", [](const CameraManager& m) { return m.mainCamera.Get(); },
          [](CameraManager& m, engine::Camera* c) { m.mainCamera = c; })
      .Property(
          "vistrelBrain", [](const CameraManager& m) { return m.vistrelBrain.Get(); },
          [](CameraManager& m, engine::VirtualCameraBrain* b) { m.vistrelBrain = b; })
      .Property(
          "cameraCenter", [](const CameraManager& m) { return m.cameraCenter.Get(); },
          [](CameraManager& m, engine::SceneObject* o) { m.cameraCenter = o; })
      .Property(
          "curCameraType", [](const CameraManager& m) { return m.curCameraType; },
          [](CameraManager& m, VistrelMoveType t) { m.curCameraType = t; })
      .Property("cameraCtrl", [](const CameraManager& m) { return m.cameraCtrl.Get(); })
      .Property("sceneComponent", [](const CameraManager& m) { return m.sceneComponent.Get(); });
}

}  // namespace Brimwick
