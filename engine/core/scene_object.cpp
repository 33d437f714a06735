/*
 * Builds scene objects, keeps their components and activity state, and searches the scenes by
 * name, path or tag. A new object is handed to the engine, gets its transform through Attach and
 * only then becomes a root, because nearly everything else walks the tree through that transform.
 * Activity is cached per object: SetActive changes the object's own switch, and
 * UpdateActiveInHierarchy carries the result down to the children. The lookups share SearchActive,
 * which relies on that cache to skip inactive subtrees.
 */
#include "engine/core/scene_object.h"

#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/log/log.h"

namespace engine {

SceneObject::SceneObject(std::string name) {
  Object::SetName(std::move(name));
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name) {
  Engine& engine = Engine::Get();
  // The constructor is private, so std::make_unique cannot reach it; the raw pointer used from
  // here on is non-owning.
  SceneObject* object = engine.Adopt(std::unique_ptr<SceneObject>(new SceneObject(std::move(name))));
  // Attached without hooks, so created_ is set by hand on the next line.
  object->transform_ = static_cast<Transform*>(object->Attach(std::make_unique<Transform>(), false));
  object->transform_->created_ = true;
  engine.AddRoot(object, 0);
  // Judged after AddRoot, from the scene the object was put in. The flag is written directly, so
  // ActivationChanged is not called for a new object.
  object->activeInHierarchy_ = !engine.IsPrototypeScene(object->scene_);
  return object;
}

SceneObject* SceneObject::CreatePrototype(std::string name) {
  Engine& engine = Engine::Get();
  SceneObject* object = engine.Adopt(std::unique_ptr<SceneObject>(new SceneObject(std::move(name))));
  object->transform_ = static_cast<Transform*>(object->Attach(std::make_unique<Transform>(), false));
  object->transform_->created_ = true;
  engine.AddRoot(object, engine.PrototypeSceneHandle());
  object->activeInHierarchy_ = false;
  return object;
}

bool SceneObject::IsPrototype() const {
  return Engine::Get().IsPrototypeScene(SceneHandle());
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  SceneObject* object = Create(std::move(name));
  // The object starts as a root and is then moved; with a null parent it simply stays a root.
  if (parent) object->transform_->SetParent(parent, false);
  return object;
}

void SceneObject::SetLayer(int layer) {
  // A refused value leaves the old layer in place.
  if (layer < 0 || layer >= Layers::kCount) {
    Log::Error("A scene object's layer must be in 0 to {}; {} refused", Layers::kCount - 1, layer);
    return;
  }
  layer_ = layer;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy();
}

void SceneObject::UpdateActiveInHierarchy() {
  const SceneObject* parent = ParentObject();
  // Active needs both the own switch and an active parent: a child switched on under an inactive
  // parent stays inactive. A root has no parent to ask, so its scene decides.
  bool now = activeSelf_ && (parent ? parent->activeInHierarchy_ : !Engine::Get().IsPrototypeScene(scene_));
  // Descendants depend on this object only through this flag, so when it is unchanged the whole
  // subtree can be left alone.
  if (now == activeInHierarchy_) return;
  // Set before the engine is told and before the children are visited, since each child reads its
  // parent's flag to work out its own.
  activeInHierarchy_ = now;
  Engine::Get().ActivationChanged(this, now);
  // A hook may have re-parented or destroyed children; walk a snapshot and skip the ones that left.
  std::vector<Handle<SceneObject>> children;
  for (Transform* child : transform_->Children()) children.emplace_back(child->GetSceneObject());
  for (auto& child : children)
    if (SceneObject* c = child.Get(); c && c->ParentObject() == this) c->UpdateActiveInHierarchy();
}

int SceneObject::SceneHandle() const {
  // scene_ counts only on roots, so a child's own value must not be used; climb first.
  const SceneObject* root = this;
  while (const SceneObject* p = root->ParentObject()) root = p;
  return root->scene_;
}

SceneObject* SceneObject::ParentObject() const {
  // transform_ is null until creation has attached it; such an object reads as having no parent.
  Transform* parent = transform_ ? transform_->Parent() : nullptr;
  return parent ? parent->GetSceneObject() : nullptr;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  if (auto* t = dynamic_cast<Transform*>(component.get())) {
    // A specialised transform (a UI rectangle, say) takes the place of the plain one, once.
    if (typeid(*transform_) != typeid(Transform) || typeid(*t) == typeid(Transform)) {
      Log::Error("A scene object has exactly one transform; '{}' refused another", Name());
      return nullptr;
    }
    // The dynamic_cast above proved the type, so the static_cast is valid, and release() passes
    // ownership on without a gap.
    return Engine::Get().ReplaceTransform(
        this, std::unique_ptr<Transform>(static_cast<Transform*>(component.release())));
  }
  if (!IsAlive()) {
    Log::Error("AddComponent on a destroyed scene object refused");
    return nullptr;
  }
  return Attach(std::move(component), true);
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
  if (!type.IsA(Component::StaticType()) || !type.CanCreate()) {
    Log::Error("Cannot add a component of type '{}' to '{}'", type.FullName(), Name());
    return nullptr;
  }
  std::unique_ptr<Object> made = type.Create();
  // The IsA check above is what makes this downcast valid. The other overload then applies the
  // transform and liveness rules.
  return AddComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
}

// The common path for transforms and ordinary components. The owner is set, the component stored
// and the version raised before hooks run, so a hook already finds its component on the object.
// Transforms are not registered with the engine as components.
Component* SceneObject::Attach(std::unique_ptr<Component> component, bool runHooks) {
  Component* c = component.get();
  // A class that forgot its ZR5_TYPE would be copied and bound as its base; say so where it shows.
  if (typeid(*c) != c->GetType().CppType())
    Log::Error("Component class {} lacks its own type description (it reads as {})", typeid(*c).name(),
               c->GetType().FullName());
  c->owner_ = this;
  components_.push_back(std::move(component));
  ++componentsVersion_;
  if (!dynamic_cast<Transform*>(c)) Engine::Get().RegisterComponent(c);
  if (runHooks) Engine::Get().ComponentsAttached({c});
  return c;
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
  // In order of attachment; a component of a derived type matches too.
  for (const auto& c : components_)
    if (c->GetType().IsA(type)) return c.get();
  return nullptr;
}

bool SceneObject::SendMessage(std::string_view method, const Value& argument) {
  bool found = false;
  // Snapshot: a called method may add or remove components.
  std::vector<Handle<Component>> targets;
  for (const auto& c : components_) targets.emplace_back(c.get());
  for (auto& h : targets) {
    Component* c = h.Get();
    if (!c) continue;
    const TypeInfo& type = c->GetType();
    // A method taking the argument first, else one taking nothing.
    const MethodInfo* m = argument.IsNil() ? nullptr : type.FindMethod(method, 1);
    if (!m) m = type.FindMethod(method, 0);
    if (!m) continue;
    // Set before the call, so the result says that a method was found, not that it finished.
    found = true;
    Engine::Get().Guard(c, m->name.c_str(), [&] {
      if (m->arity == 0)
        m->invoke(*c, {});
      else
        m->invoke(*c, std::span<const Value>(&argument, 1));
    });
  }
  return found;
}

namespace {

// Depth-first over the active objects of every scene, kept objects last.
template <typename F>
SceneObject* SearchActive(F&& match) {
  Engine& engine = Engine::Get();
  // Only loaded and kept scenes are collected, in two passes so that a loaded object wins over a
  // kept one of the same name.
  std::vector<const SceneRecord*> order;
  for (const auto& s : engine.Scenes())
    if (s->kind == SceneKind::Loaded) order.push_back(s.get());
  for (const auto& s : engine.Scenes())
    if (s->kind == SceneKind::Kept) order.push_back(s.get());
  for (const SceneRecord* scene : order) {
    for (SceneObject* root : scene->roots) {
      SceneObject* found = nullptr;
      std::vector<SceneObject*> stack{root};
      while (!stack.empty() && !found) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Leaves before the children are pushed, so the whole subtree is skipped.
        if (!o->ActiveInHierarchy()) continue;
        if (match(*o)) found = o;
        const auto& kids = o->GetTransform()->Children();
        // Pushed in reverse because the stack pops from the back: children A, B go on as B, A, and
        // A is visited first.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->GetSceneObject());
      }
      if (found) return found;
    }
  }
  return nullptr;
}

}  // namespace

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
  if (nameOrPath.find('/') == std::string_view::npos)
    return SearchActive([&](const SceneObject& o) { return o.Name() == nameOrPath; });
  // "/A/B/C" gives fromRoot, first "A" and below "B/C"; "/A" leaves below empty, so the root A
  // itself is the answer.
  const bool fromRoot = nameOrPath.front() == '/';
  std::string_view path = fromRoot ? nameOrPath.substr(1) : nameOrPath;
  auto cut = path.find('/');
  std::string_view first = path.substr(0, cut);
  std::string_view below = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
  SceneObject* target = nullptr;
  // The search stops at the object named first, while the result may lie below it, hence the
  // separate target. When the rest of the path is not found under one match, returning false moves
  // on to the next object of that name.
  SearchActive([&](const SceneObject& o) {
    if (o.Name() != first || (fromRoot && o.ParentObject())) return false;
    if (below.empty()) {
      target = const_cast<SceneObject*>(&o);
      return true;
    }
    Transform* t = o.GetTransform()->Find(below);
    if (t && t->GetSceneObject()->ActiveInHierarchy()) target = t->GetSceneObject();
    return target != nullptr;
  });
  return target;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  return SearchActive([&](const SceneObject& o) { return o.CompareTag(tag); });
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  SearchActive([&](const SceneObject& o) {
    if (o.CompareTag(tag)) out.push_back(const_cast<SceneObject*>(&o));
    // Never reports a match, so the walk covers every active object.
    return false;
  });
  return out;
}

void Destroy(Object* object) {
  if (object) Engine::Get().DestroyLater(object);
}

void DestroyImmediate(Object* object) {
  if (object) Engine::Get().DestroyNow(object);
}

void KeepAcrossLoads(SceneObject* object) {
  if (!object) return;
  // Given C in A/B/C, this climbs to A and keeps that whole tree, with a warning.
  SceneObject* root = object;
  while (SceneObject* p = root->ParentObject()) root = p;
  if (root != object)
    Log::Warning("KeepAcrossLoads only works for root objects; keeping the root of '{}'", object->Name());
  Engine::Get().Keep(root);
}

}  // namespace engine
