/*
 * Gives scripts access to the facade's managers and converts points between canvases, the screen
 * and the world. The conversions share one path: find the nearest canvas of a widget, project the
 * widget's position to the screen with that canvas's camera, then map the screen point into a
 * rectangle. A missing canvas ends the conversions written out here with a zero result. The
 * network manager's handle is the one piece of state kept between calls.
 */
#include "startup/lua_helper.h"

#include "core/facade.h"
#include "core/sound_manager.h"
#include "core/timer_manager.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_screen_points.h"
#include "network/network_manager.h"
#include "startup/game_manager.h"
#include "startup/scene_stage_manager.h"

namespace Brimwick {
namespace {

engine::Canvas* NearestCanvas(engine::SceneObject* widget) {
  return widget ? widget->GetComponentInParent<engine::Canvas>(true) : nullptr;
}

// Gives null for no canvas, an empty worldCamera or one that is not an engine::Camera. ToScreen
// then takes the overlay path, where world (300, 200, 5) becomes screen (300, 200).
engine::Camera* CameraOf(const engine::Canvas* canvas) {
  return canvas ? dynamic_cast<engine::Camera*>(canvas->worldCamera.Get()) : nullptr;
}

// A world point on the screen of `camera`; an overlay (no camera) draws world x and y as screen points.
engine::Vector2 ToScreen(const engine::Camera* camera, engine::Vector3 world) {
  const engine::Vector3 p = camera ? camera->WorldToScreenPoint(world) : world;
  return engine::Vector2(p.x, p.y);
}

}  // namespace

NetworkManager* LuaHelper::GetNetManager() {
  // The handle reads as empty once its object is destroyed, so the next call asks the facade again
  // and picks up the new manager.
  if (!netMgr) netMgr = AppFacade::Instance().GetManager<NetworkManager>();
  // The handle is typed as a plain Object, and the cast holds because the line above is where it
  // is filled, with a NetworkManager.
  return static_cast<NetworkManager*>(netMgr.Get());
}

SoundManager* LuaHelper::GetSoundManager() {
  return AppFacade::Instance().GetManager<SoundManager>();
}
TimerManager* LuaHelper::GetTimerManager() {
  return AppFacade::Instance().GetManager<TimerManager>();
}
GameManager* LuaHelper::GetGameManager() {
  return AppFacade::Instance().GetManager<GameManager>();
}
SceneStageManager* LuaHelper::GetSceneManager() {
  return AppFacade::Instance().GetManager<SceneStageManager>();
}

const engine::TypeInfo* LuaHelper::GetType(std::string_view classname) {
  return engine::TypeRegistry::Find(classname);
}

std::function<void()> LuaHelper::Action(const engine::LuaFunction& func) {
  return func.ToDelegate<void()>();
}

void LuaHelper::OnCallLuaFunc(const std::vector<std::uint8_t>& data, const engine::LuaFunction& func) {
  // A released function is skipped, but the length is still logged.
  if (func.IsAlive()) func.Call(data);
  engine::Log::Warning("OnCallLuaFunc length:>>{0}", data.size());
}

void LuaHelper::OnJsonCallFunc(const std::string& data, const engine::LuaFunction& func) {
  // Logged before the call, so the entry is there even if the script function fails.
  engine::Log::Warning("OnJsonCallback lenght:>>{0}", data.size());
  if (func.IsAlive()) func.Call(data);
}

engine::Vector3 LuaHelper::UIToWorldPoint(engine::SceneObject* widget) {
  engine::Vector3 world(0, 0, 0);
  engine::Canvas* canvas = NearestCanvas(widget);
  engine::Camera* main = engine::Camera::Main();
  // A null widget yields a null canvas, so this test also guards the use of widget below.
  if (!canvas || !main) return world;
  // Two cameras take part: the canvas's own camera gives the screen point, and the main camera
  // casts it back onto the canvas plane.
  const engine::Vector2 screen = ToScreen(CameraOf(canvas), widget->GetTransform()->Position());
  engine::ScreenPointToWorldPointInRectangle(*canvas->GetTransform(), screen, main, world);
  // Replaces the z found on the plane, while x and y stay. A forward z of 1 gives 50, and -0.5
  // gives -25.
  world.z = main->GetTransform()->Forward().z * 50.0f;
  return world;
}

engine::Vector2 LuaHelper::WorldToUIPoint(engine::SceneObject* ui, engine::Vector3 worldPos) {
  return engine::WorldToUIPoint(engine::Camera::Main(), ui, worldPos);
}

engine::Vector2 LuaHelper::WorldToUIPoint(engine::Camera* worldCam, engine::SceneObject* ui,
                                          engine::Vector3 worldPos) {
  return engine::WorldToUIPoint(worldCam, ui, worldPos);
}

// The target canvas's camera serves both steps, to the screen and back into the local canvas's
// rectangle, so both work in the same screen space.
engine::Vector2 LuaHelper::UIToLocalPoint(engine::SceneObject* targetWidget,
                                          engine::SceneObject* localWidget) {
  engine::Canvas* target = NearestCanvas(targetWidget);
  engine::Canvas* local = NearestCanvas(localWidget);
  if (!target || !local) return engine::Vector2(0, 0);
  engine::Camera* camera = CameraOf(target);
  engine::Vector2 point(0, 0);
  // On failure the point is dropped and zero returned, so callers cannot tell a failed conversion
  // from a real (0, 0).
  if (!engine::ScreenPointToLocalPointInRectangle(
          *local->GetTransform(), ToScreen(camera, targetWidget->GetTransform()->Position()), camera, point))
    return engine::Vector2(0, 0);
  return point;
}

}  // namespace Brimwick
