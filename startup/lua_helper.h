#pragma once
// LuaHelper: what the scripts reach the rest of the system by: the facade's managers, a type by name, a
// script function as a plain action, two pass-through callbacks, and conversions between user-interface and
// world points. All static; main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "engine/lua/lua_ref.h"
#include "engine/math/vector.h"

namespace engine {
class Camera;
}

namespace Brimwick {

class GameManager;
class NetworkManager;
class SceneStageManager;
class SoundManager;
class TimerManager;

class LuaHelper {
 public:
  LuaHelper() = delete;

  // The facade's network manager, remembered until it is destroyed (a restart makes a new one).
  static NetworkManager* GetNetManager();
  // The facade's managers, looked up at every call; none while not registered.
  static SoundManager* GetSoundManager();
  static TimerManager* GetTimerManager();
  static GameManager* GetGameManager();
  static SceneStageManager* GetSceneManager();

  // The type description of the class with that full name, or none.
  static const engine::TypeInfo* GetType(std::string_view classname);
  // An action calling `func` without arguments while the function lives; once it is released the action
  // does nothing.
  static std::function<void()> Action(const engine::LuaFunction& func);
  // Calls `func` with the bytes (a byte string to scripts) while it lives, then logs their length.
  static void OnCallLuaFunc(const std::vector<std::uint8_t>& data, const engine::LuaFunction& func);
  // Logs the text's length (never the text: it carries login and payment replies), then calls `func` with
  // the text while it lives.
  static void OnJsonCallFunc(const std::string& data, const engine::LuaFunction& func);

  // The widget's world point as the main camera sees it on the widget canvas's plane, at z = the main
  // camera's forward z x 50.
  static engine::Vector3 UIToWorldPoint(engine::SceneObject* widget);
  // The world point as a point of the nearest canvas's rectangle of `ui`, projected with the main camera
  // (or `worldCam`); (0, 0) when it cannot be converted, when `worldCam` is none or `ui` has no canvas.
  static engine::Vector2 WorldToUIPoint(engine::SceneObject* ui, engine::Vector3 worldPos);
  static engine::Vector2 WorldToUIPoint(engine::Camera* worldCam, engine::SceneObject* ui,
                                        engine::Vector3 worldPos);
  // The target widget's point in the rectangle of the local widget's canvas; (0, 0) when it cannot be
  // converted.
  static engine::Vector2 UIToLocalPoint(engine::SceneObject* targetWidget, engine::SceneObject* localWidget);

 private:
  static inline engine::Handle<engine::Object> netMgr;
};

}  // namespace Brimwick
