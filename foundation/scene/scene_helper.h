#pragma once
// Small helpers over scenes, cameras and objects, and a few plain records:
// - SceneHelper (script-visible): the active scene's name, the ground point under a position, a camera
//   snapshot, the effect subsystem's particle-manager switch and the level scenes that can be entered.
// - CameraUtil: layers in a camera's culling mask.
// - CommonTools: colour texts, a player's displayed shape, one sorting order for an object's renderers.
// - ActionTypes: the role action ids and their animation names.
// - Quillmore::Reflection: a described type's public members by name.
// - OnDestroyAction: a component that runs an action when its object is destroyed.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "foundation/services/slot.h"

namespace engine {
class Camera;
class Texture2D;
}  // namespace engine

class SceneHelper {
 public:
  SceneHelper() = delete;

  // What these helpers need of the layers above, installed by the start-up composition. Whether the game
  // manager's background pack download has finished; default: not finished.
  static foundation::Slot<std::function<bool()>> finishedBackgroundDownloading;
  // The switch of the effect subsystem's particle manager (made on first use); default: does nothing.
  static foundation::Slot<std::function<void(bool)>> particleActiveMgrSwitch;

  // The start of the ground ray above a position: (0, 3, 0).
  static const engine::Vector3 rayOffset;

  // The active scene's name in lower case.
  static std::string GetCurrentSceneName();
  // The first collider on the layer "NavMesh" that a ray from position + rayOffset straight down meets
  // within 6 units; position unchanged when there is none.
  static engine::Vector3 GetPosToPlane(engine::Vector3 position);
  // Renders camera, then camera2 when given, into a new 1280 x 720 render texture without depth buffer and
  // copies the area `rect` of it (its size cut to whole pixels) into a new RGB24 texture without mipmaps,
  // which the caller owns; then the cameras' target textures and the active render texture are cleared
  // and the render texture is destroyed. Nothing is drawn headless, so the copy is black. A none camera
  // or a rect smaller than one pixel throws engine::ArgumentError before anything changes.
  static std::shared_ptr<engine::Texture2D> CaptureCamera(engine::Camera* camera, const engine::Rect& rect,
                                                          engine::Camera* camera2 = nullptr);
  // Switches the effect subsystem's particle manager on or off.
  static void SetParticleActiveMgrEnable(bool enable);
  // The ids of the level scenes that can be entered; empty unless AppConst::AssetBundleMode. "10002" first
  // when the background download has finished; then, for each "*.ab" file directly in the data folder's
  // "scenes/level" (when it exists), in the order the file system lists them, its name without the
  // extension and cut before its first "_" (not de-duplicated); then "10001" and "10000", each only when
  // not yet listed.
  static std::vector<std::string> GetSceneFileList();
};

// Layers in a camera's culling mask. A layer number selects bit (layer modulo 32, counted as two's
// complement, so -1 selects bit 31); a name that is no layer gives -1. None cameras are ignored (false).
class CameraUtil {
 public:
  CameraUtil() = delete;

  static void ShowLayerIndex(engine::Camera* cam, int layer);
  static void HideLayerIndex(engine::Camera* cam, int layer);
  static void ToggleLayerIndex(engine::Camera* cam, int layerIndex);
  static void ShowLayerName(engine::Camera* cam, std::span<const std::string> layerNames);
  static void HideLayerName(engine::Camera* cam, std::span<const std::string> layerNames);
  static void ToggleLayerName(engine::Camera* cam, std::string_view layerName);
  static bool IsLayerIndex(const engine::Camera* cam, int layerIndex);
  static bool IsLayerName(const engine::Camera* cam, std::string_view layerName);
  // The same on the scene's main camera; without one they do nothing and the test gives false.
  static void ShowMainCameraLayer(std::string_view layerName);
  static void HideMainCameraLayer(std::string_view layerName);
  static bool IsMainCameraLayer(std::string_view layerName);
};

class CommonTools {
 public:
  CommonTools() = delete;

  // A text of exactly 9 characters: a mark (not looked at), then red, green, blue and alpha as two
  // hexadecimal digits each, each over 255; a pair that is not hexadecimal throws engine::FormatError.
  // Any other length logs the warning "颜色码位数不对" and gives opaque white.
  static engine::Color ConvertStringToColor(std::string_view colorStr);
  // 2010019 when shape is 2010019; otherwise fashion when it is not 0; otherwise shape.
  static int GetPlayerShape(int shape, int setno, int fashion);
  // The sorting order of every renderer on the object and its active descendants.
  static void SetGameObjectSortOrder(engine::SceneObject* go, int order);
};

class ActionTypes {
 public:
  ActionTypes() = delete;

  enum class Action : std::int32_t {
    Action_None = 0,
    Action_Idle = 1,
    Action_Attack01 = 2,
    Action_Attack02 = 3,
    Action_Attack03 = 4,
    Action_Hurt = 5,
    Action_Die = 6,
    Action_Enter = 7,
    Action_Revive = 8,
    Action_Show = 9,
    Action_Victory = 10,
  };

  // "idle", "attack1", "attack2", "attack3", "hurt", "die", "entrance", "revive", "show", "victory" for 1 to
  // 10; the empty text for any other id.
  static std::string GetActionName(int action);
};

namespace Quillmore {

// A described type's public members, its bases' included (most derived first). Fields are the described
// data members, properties the computed values, events the multicast event members. A lookup by name gives
// none when there is no such member.
class Reflection {
 public:
  Reflection() = delete;

  static const engine::FieldInfo* GetRuntimeField(const engine::TypeInfo& type, std::string_view name);
  static std::vector<const engine::FieldInfo*> GetRuntimeFields(const engine::TypeInfo& type);
  static const engine::FieldInfo* GetRuntimeProperty(const engine::TypeInfo& type, std::string_view name);
  static std::vector<const engine::FieldInfo*> GetRuntimeProperties(const engine::TypeInfo& type);
  static const engine::EventInfo* GetRuntimeEvent(const engine::TypeInfo& type, std::string_view name);
  static std::vector<const engine::EventInfo*> GetRuntimeEvents(const engine::TypeInfo& type);
  // The method of that name whose parameter types are exactly `parameters`.
  static const engine::MethodInfo* GetRuntimeMethod(const engine::TypeInfo& type, std::string_view name,
                                                    std::span<const std::type_info* const> parameters);
  static std::vector<const engine::MethodInfo*> GetRuntimeMethods(const engine::TypeInfo& type);
};

}  // namespace Quillmore

// Calls Action once, when set, when its object is destroyed.
class OnDestroyAction : public engine::Component {
  ZR5_TYPE(OnDestroyAction, engine::Component, "OnDestroyAction")

 public:
  std::function<void()> Action;

 private:
  void OnDestroy() override;
};

// One item kind of the looping list view: its template, the gap after an item, the items made in advance
// and the offset of the first item.
struct ItemPrefabConfData {
  engine::Handle<engine::SceneObject> mItemPrefab;
  float mPadding = 0.0f;
  std::int32_t mInitCreateCount = 0;
  float mStartPosOffset = 0.0f;
};
