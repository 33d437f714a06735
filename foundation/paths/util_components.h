#pragma once
// The bodies of Util's generic component helpers (declared in foundation/paths/util.h).

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/error.h"
#include "foundation/paths/util.h"

namespace Brimwick {

template <typename T>
T* Util::Add(engine::SceneObject* go) {
  if (!go) return nullptr;
  for (T* old : go->GetComponents<T>()) engine::Destroy(old);
  return go->AddComponent<T>();
}

template <typename T>
T* Util::Add(engine::Transform* go) {
  return go ? Add<T>(go->GetSceneObject()) : nullptr;
}

template <typename T>
T* Util::Get(engine::Component* component, std::string_view subnode) {
  engine::SceneObject* child = component ? Child(component->GetTransform(), subnode) : nullptr;
  if (!child) throw engine::ArgumentError("no child at '" + std::string(subnode) + "'");
  return child->GetComponent<T>();
}

template <typename T>
T* Util::Get(engine::SceneObject* go, std::string_view subnode) {
  engine::SceneObject* child = Child(go, subnode);
  return child ? child->GetComponent<T>() : nullptr;
}

template <typename T>
T* Util::Get(engine::Transform* go, std::string_view subnode) {
  engine::SceneObject* child = Child(go, subnode);
  return child ? child->GetComponent<T>() : nullptr;
}

}  // namespace Brimwick
