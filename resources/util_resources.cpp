/*
 * Grays out a widget and its active descendants by giving their graphics one shared gray material,
 * and forwards data-asset loading to the resource facade. SetUIGray gathers the objects first and
 * hands them one by one to SetGray, which records them in GrayCount by instance id and makes the
 * material on first need. Once that map is empty, Util lets go of the material.
 */
#include "resources/util_resources.h"

#include <vector>

#include "engine/asset/data_asset.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "resources/resource_manager.h"

namespace Brimwick {

std::map<int, engine::Handle<engine::SceneObject>> Util::GrayCount;
std::shared_ptr<engine::Material> Util::GrayMaterial;

namespace {

constexpr const char* kGrayMaterial = "Other/UIGray";

// Depth-first, a parent before its children. An inactive child is skipped with its whole subtree,
// and `object` itself is not added, so the caller has to put it in.
void CollectActive(engine::SceneObject& object, std::vector<engine::Handle<engine::SceneObject>>& out) {
  for (engine::Transform* child : object.GetTransform()->Children()) {
    engine::SceneObject* o = child->GetSceneObject();
    if (!o->ActiveInHierarchy()) continue;
    out.emplace_back(o);
    CollectActive(*o, out);
  }
}

}  // namespace

void Util::SetUIGray(engine::SceneObject* target, bool bState) {
  if (!target) return;
  // Taken before the first change: a gray request never changes which objects it reaches.
  std::vector<engine::Handle<engine::SceneObject>> objects{engine::Handle<engine::SceneObject>(target)};
  CollectActive(*target, objects);
  for (const auto& h : objects)
    if (engine::SceneObject* o = h.Get()) SetGray(o, bState);
}

void Util::SetGray(engine::SceneObject* target, bool bState) {
  // Text objects are neither recoloured nor recorded, though SetUIGray still goes on to their
  // children.
  if (!target || target->GetComponent<engine::Text>()) return;
  auto* graphic = target->GetComponent<engine::Graphic>();
  if (bState) {
    // An existing entry is kept, so graying one object twice records it once and a single ungray
    // removes it.
    GrayCount.try_emplace(target->GetInstanceID(), target);
    if (!GrayMaterial) {
      // The material is copied from the loaded one. If the load gives no material, GrayMaterial
      // stays null and the next gray request tries again.
      auto* source = dynamic_cast<engine::Material*>(
          Quillmore::Resources::ResourceManager::LoadResource(kGrayMaterial, engine::Object::StaticType()));
      if (source) GrayMaterial = std::make_shared<engine::Material>(*source);
    }
    if (GrayMaterial && graphic) graphic->material = GrayMaterial;
  } else if (graphic) {
    graphic->material = nullptr;
    GrayCount.erase(target->GetInstanceID());
  }
  if (GrayCount.empty()) GrayMaterial.reset();
}

std::shared_ptr<engine::DataAsset> Util::LoadAssetBundle(std::string_view assetName) {
  return Quillmore::Resources::ResourceManager::LoadAssetBundle<engine::DataAsset>(assetName);
}

}  // namespace Brimwick
