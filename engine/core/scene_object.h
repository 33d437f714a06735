#pragma once
// Scene objects: named, tagged, layered nodes of the scene tree that carry components. The engine owns them;
// everything else reaches them through pointers valid within a frame or through handles.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/core/value.h"

namespace engine {

class SceneObject : public Object {
  ZR5_TYPE(SceneObject, Object, "Engine.SceneObject")

 public:
  // A new root object in the scene that is being built or else the active scene, active, with a transform.
  static SceneObject* Create(std::string name = "New Object");
  // A new object made a child of `parent` (local pose identity).
  static SceneObject* Create(std::string name, Transform* parent);
  // A new root among the prototypes: the objects of templates. A prototype tree is never active in the
  // hierarchy (no hook runs on it), never found by Find and never destroyed by scene loads; Instantiate
  // makes live copies of it. Children made under it with Create(name, parent) are prototypes too.
  static SceneObject* CreatePrototype(std::string name);
  bool IsPrototype() const;

  ~SceneObject() override;

  Transform* GetTransform() const { return transform_; }

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);
  // Marked as not moving, so that baked lighting may be computed for it; off by default. A mark for tools,
  // nothing here acts on it.
  bool IsStatic() const { return static_; }
  void SetStatic(bool isStatic) { static_ = isStatic; }

  // Its destruction has been asked for (it runs at the end of the frame) or is under way.
  bool IsDestroyPending() const { return destroyPending_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Activation runs the creation and enable hooks below; deactivation runs disable hooks and stops the
  // routines of every component below.
  void SetActive(bool active);

  // The handle of the scene this object belongs to (its root's scene).
  int SceneHandle() const;

  // Components. Adding runs the creation hook inside the call (when the object is active in the hierarchy),
  // then the enable hook.
  template <typename T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  // By described type; none when the type cannot be created or is not a component.
  Component* AddComponent(const TypeInfo& type);

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  Component* GetComponent(const TypeInfo& type) const;
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <typename T>
  T* GetOrAddComponent() {
    if (T* t = GetComponent<T>()) return t;
    return AddComponent<T>();
  }
  // Depth-first from this object; objects not active in the hierarchy are skipped unless includeInactive.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree(includeInactive, [&](const SceneObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitTree(includeInactive, [&](const SceneObject& o) {
      for (T* t : o.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object, then its parents up to the root.
  template <typename T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->ParentObject())
      if (includeInactive || o->activeInHierarchy_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Changes whenever a component is added or removed; caches of what the components are compare it.
  std::uint64_t ComponentsVersion() const { return componentsVersion_; }

  SceneObject* ParentObject() const;

  // Calls the described method `method` on every component that has it (with the argument when one is
  // given and the method takes it). Returns whether any component had it.
  bool SendMessage(std::string_view method, const Value& argument = Value());

  // The first active object with that name; a name with "/" is a path: "/A/B" from a root named A,
  // "A/B" from any active object named A.
  static SceneObject* Find(std::string_view nameOrPath);
  static SceneObject* FindWithTag(std::string_view tag);
  static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);

 private:
  friend class Engine;
  friend class Transform;
  explicit SceneObject(std::string name);
  Component* Attach(std::unique_ptr<Component> component, bool runHooks);
  // Visits this object and its descendants depth-first while visit returns true.
  template <typename F>
  bool VisitTree(bool includeInactive, F&& visit) const;
  void UpdateActiveInHierarchy();

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint64_t componentsVersion_ = 0;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool static_ = false;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  int scene_ = 0;  // meaningful on roots
};

template <typename F>
bool SceneObject::VisitTree(bool includeInactive, F&& visit) const {
  if (!includeInactive && !activeInHierarchy_) return true;
  if (!visit(*this)) return false;
  for (Transform* child : transform_->Children())
    if (!child->GetSceneObject()->VisitTree(includeInactive, visit)) return false;
  return true;
}

// Destroys an object (with its children) or a component at the end of the frame; hooks run then. An asset
// made by code (a texture, mesh or material) is destroyed at the end of the frame too: handles read as none,
// IsAlive() is false and its content is freed, as when a bundle is unloaded with its assets.
void Destroy(Object* object);
template <typename T>
void Destroy(const Handle<T>& h) {
  Destroy(static_cast<Object*>(h.Get()));
}
// Destroys at once: hooks run now and every handle reads as none on return (assets made by code too).
void DestroyImmediate(Object* object);
// Keeps a root object (and its children) across single-mode scene loads; a child makes its root kept.
void KeepAcrossLoads(SceneObject* object);
// A deep copy of the tree: objects, poses, components and their described fields, references into the tree
// remapped to the copy. The copy's root is named with the clone suffix "(Clone)" and placed under `parent`
// (local pose as the original's). Creation hooks run once the whole copy is built.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);

}  // namespace engine
