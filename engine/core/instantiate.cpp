#include <typeinfo>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace engine {
namespace {

struct Pair {
  const Component* original;
  Component* copy;
};

// Copies the tree without running hooks; fields are copied once every object exists, so that references
// anywhere in the tree can be remapped.
SceneObject* CopyTree(const SceneObject& original, Transform* parent, CloneMap& map,
                      std::vector<Pair>& pairs) {
  SceneObject* copy = SceneObject::Create(original.Name());
  map.Add(&original, copy);
  copy->SetTag(original.Tag());
  copy->SetLayer(original.Layer());
  copy->SetStatic(original.IsStatic());
  const Transform* ot = original.GetTransform();
  // A specialised transform (a UI rectangle) is copied as its own type, so its described fields fit.
  if (typeid(*ot) != typeid(Transform)) {
    std::unique_ptr<Object> made = ot->GetType().Create();
    if (dynamic_cast<Transform*>(made.get()))
      copy->AddComponent(std::unique_ptr<Component>(static_cast<Transform*>(made.release())));
  }
  map.Add(ot, copy->GetTransform());
  if (parent) copy->GetTransform()->SetParent(parent, false);
  Transform* t = copy->GetTransform();
  t->SetLocalPosition(ot->LocalPosition());
  t->SetLocalRotation(ot->LocalRotation());
  t->SetLocalScale(ot->LocalScale());
  // Described fields are copied only between transforms of one type.
  if (typeid(*t) == typeid(*ot)) pairs.push_back({ot, t});
  return copy;
}

}  // namespace

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
  return Engine::Get().InstantiateTree(original, parent);
}

SceneObject* Engine::InstantiateTree(const SceneObject& original, Transform* parent) {
  CloneMap map;
  std::vector<Pair> pairs;
  std::vector<std::pair<const SceneObject*, SceneObject*>> objects;

  // Objects first, breadth of each level in order; the root starts inactive so no hook runs while building.
  SceneObject* root = CopyTree(original, nullptr, map, pairs);
  root->SetActive(false);
  objects.emplace_back(&original, root);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    auto [from, to] = objects[i];
    if (i > 0) to->SetActive(from->ActiveSelf());
    for (Transform* child : from->GetTransform()->Children()) {
      SceneObject* c = CopyTree(*child->GetSceneObject(), to->GetTransform(), map, pairs);
      objects.emplace_back(child->GetSceneObject(), c);
    }
  }
  // Components, attached without hooks.
  for (auto [from, to] : objects) {
    for (const auto& c : from->Components()) {
      if (dynamic_cast<const Transform*>(c.get())) continue;
      const TypeInfo& type = c->GetType();
      std::unique_ptr<Object> made = type.Create();
      if (!made) {
        Log::Error("Instantiate: component {} of '{}' cannot be created; left out of the copy",
                   type.FullName(), from->Name());
        continue;
      }
      Component* copy =
          to->Attach(std::unique_ptr<Component>(static_cast<Component*>(made.release())), false);
      copy->enabled_ = c->IsEnabled();
      map.Add(c.get(), copy);
      pairs.push_back({c.get(), copy});
    }
  }
  for (auto [from, to] : pairs) from->GetType().CopyFields(*to, *from, map);

  root->GetTransform()->SetParent(parent, false);
  root->SetName(original.Name() + "(Clone)");
  // Activation runs creation and enable hooks over the copy, parents first.
  root->SetActive(original.ActiveSelf());
  return root;
}

SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
  SceneObject* copy = Instantiate(original, parent);
  copy->GetTransform()->SetPositionAndRotation(position, rotation);
  return copy;
}

}  // namespace engine
