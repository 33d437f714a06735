#pragma once
// The baking library's version and the scene, mesh and renderer operations whose form depends on the
// engine version, gathered so the rest of the library calls them one way.

#include <optional>
#include <string>
#include <vector>

#include "baking/kx_log.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"

namespace Quillmore::Vorn::Core {

class KXVersion {
 public:
  static const engine::Vector2 _HALF_UV;

  static std::string version() { return "3.19"; }
  // The pieces of the engine's version text before its first and second "."; FormatError when the piece
  // is no decimal integer.
  static int GetMajorVersion();
  static int GetMinorVersion();

  static bool GetActive(const engine::SceneObject* go) { return go->ActiveInHierarchy(); }
  static void SetActive(engine::SceneObject* go, bool isActive) { go->SetActive(isActive); }
  static void SetActiveRecursively(engine::SceneObject* go, bool isActive) { go->SetActive(isActive); }

  // Every component of type T on a loaded object, active or not (templates' objects are not loaded).
  template <typename T>
  static std::vector<T*> FindSceneObjectsOfType() {
    std::vector<T*> out;
    for (const auto& scene : engine::Engine::Get().Scenes()) {
      if (scene->kind == engine::SceneKind::Prototypes) continue;
      for (engine::SceneObject* root : scene->roots)
        for (T* t : root->GetComponentsInChildren<T>(true)) out.push_back(t);
    }
    return out;
  }

  static bool IsRunningAndMeshNotReadWriteable(const engine::Mesh& m) { return !m.isReadable; }

  // The primary UV channel; one (0.5, 0.5) per vertex when it is empty.
  static std::vector<engine::Vector2> GetMeshUV1s(const engine::Mesh& m, KXLogLevel LOG_LEVEL);
  // The third channel when get3, else the fourth; one (0.5, 0.5) per vertex when it is empty.
  static std::vector<engine::Vector2> GetMeshUV3orUV4(const engine::Mesh& m, bool get3, KXLogLevel LOG_LEVEL);

  static void MeshClear(engine::Mesh& m, bool t) { m.Clear(t); }
  static void MeshAssignUV3(engine::Mesh& m, std::vector<engine::Vector2> uv3s) { m.uv[2] = std::move(uv3s); }
  static void MeshAssignUV4(engine::Mesh& m, std::vector<engine::Vector2> uv4s) { m.uv[3] = std::move(uv4s); }

  static engine::Vector4 GetLightmapTilingOffset(const engine::Renderer& r) { return r.lightmapScaleOffset; }

  // The transforms that drive `r`: a skinned renderer's bones (its model's optimised bone hierarchy
  // restored first), a mesh renderer's own transform; none, with an error, when there are none to give.
  static std::optional<std::vector<engine::Handle<engine::Transform>>> GetBones(engine::Renderer* r);
};

// An engine object's text form in messages: its name and type.
std::string ObjectText(const engine::Object* o);

}  // namespace Quillmore::Vorn::Core
