/*
 * Keeps a tree of poses in which each transform stores its position, rotation and scale relative
 * to its parent. World values are computed on request by walking up the parent chain, so moving an
 * ancestor needs no update below it. World setters convert back through the parent's inverse and
 * store a local value. The parent pointer, the parent's child list and, for a transform without a
 * parent, the scene's root list describe one tree, so SetParent changes them together. Sibling
 * order is simply the position in the list concerned.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <iterator>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"

namespace engine {

// Marked here, while the object is still a transform, when no owner marked it before (an object freed
// whole, as a reset frees the scene): the death is counted all the same.
Transform::~Transform() {
  MarkDead();
}

// The world pose is read first, through the old parent chain, and written back only once parent_
// points to the new one, since the setters convert through whatever parent_ is then. A null parent
// puts the object among the roots of its scene.
void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // Linking to itself or a descendant would close a loop, and the walks up parent_ (Root,
  // Rotation, LossyScale) would not end.
  if (parent && (parent == this || parent->IsChildOf(this))) {
    Log::Error("Cannot make '{}' a child of its own descendant '{}'", Name(), parent->Name());
    return;
  }
  Vector3 worldPosition = Position();
  Quaternion worldRotation = Rotation();
  Vector3 worldScale = LossyScale();
  Engine& engine = Engine::Get();
  SceneObject* object = GetSceneObject();
  // Taken before unlinking, so an object that leaves its parent joins the roots of the scene it
  // was in.
  int scene = object->SceneHandle();
  if (parent_) {
    parent_->RemoveChild(this);
  } else {
    engine.RemoveRoot(object);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->OnHierarchyChanged();
  } else {
    engine.AddRoot(object, scene);
  }
  if (keepWorldPose) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    Vector3 parentScale = parent_ ? parent_->LossyScale() : Vector3::One;
    // World scale 6 under a parent scale of 2 gives local 3. Under a parent axis of zero no local
    // scale can restore the old one, so 0 is stored instead of dividing.
    auto divide = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localScale_ = Vector3(divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                          divide(worldScale.z, parentScale.z));
  }
  OnHierarchyChanged();  // the old parent heard of it from RemoveChild
  object->UpdateActiveInHierarchy();
}

void Transform::RemoveChild(Transform* child) {
  // From the back: a pool hands out the instance it parked last, and a child is listed once.
  const auto it = std::find(children_.rbegin(), children_.rend(), child);
  // A reverse iterator's base() is one element past the one it names, hence the std::next: for b
  // in {a, b, c}, it.base() is c and std::next(it).base() is b.
  if (it != children_.rend()) children_.erase(std::next(it).base());
  OnHierarchyChanged();
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) {
    Log::Error("Transform child out of bounds: {} of {} on '{}'", index, ChildCount(), Name());
    return nullptr;
  }
  return children_[index];
}

// Each step takes the first child with the wanted name and does not go back to try a later sibling
// of the same name. Empty parts are skipped, so "a//b" and "/a/b" both mean "a/b".
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    auto cut = path.find('/');
    std::string_view part = path.substr(0, cut);
    path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->children_)
      if (child->Name() == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  // A path with no names in it, such as "" or "/", leaves current where it began and finds
  // nothing.
  return current == this ? nullptr : const_cast<Transform*>(current);
}

// A root's index is its place in the scene's root list, or 0 when the scene or the entry is not
// found.
int Transform::GetSiblingIndex() const {
  if (!parent_) {
    const SceneRecord* scene = Engine::Get().FindScene(GetSceneObject()->SceneHandle());
    if (!scene) return 0;
    auto it = std::find(scene->roots.begin(), scene->roots.end(), GetSceneObject());
    return it == scene->roots.end() ? 0 : static_cast<int>(it - scene->roots.begin());
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

namespace {
template <typename T>
void MoveTo(std::vector<T>& list, T item, int index) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the erase, so the index is the item's final place: in {a, b, c}, moving a to 1
  // gives {b, a, c}, and moving it to 9 clamps to 2, the end.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
  if (parent_) {
    MoveTo(parent_->children_, this, index);
    parent_->OnHierarchyChanged();
  } else if (SceneRecord* scene = Engine::Get().FindScene(GetSceneObject()->SceneHandle())) {
    MoveTo(scene->roots, GetSceneObject(), index);
  }
}

void Transform::SetAsLastSibling() {
  // Relies on MoveTo clamping any too large index to the end.
  SetSiblingIndex(1 << 30);
}

// A transform counts as a child of itself, which SetParent relies on; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::DetachChildren() {
  // A copy, because each SetParent erases the child from children_ during the loop.
  auto children = children_;
  for (Transform* child : children) child->SetParent(nullptr, true);
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  // The parent's matrix stands on the left, so a point goes through the local pose first and then
  // each ancestor's.
  return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

Matrix4x4 Transform::WorldToLocalMatrix() const {
  return LocalToWorldMatrix().Inverse();
}

Vector3 Transform::Position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // Solves parent * local = q for local, the reverse of Rotation().
  localRotation_ = parent_ ? parent_->Rotation().Inverse() * q : q;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::LossyScale() const {
  if (!parent_) return localScale_;
  Vector3 p = parent_->LossyScale();
  return Vector3(p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return LocalToWorldMatrix().MultiplyPoint3x4(p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return WorldToLocalMatrix().MultiplyPoint3x4(p);
}

// Uses rotation alone, so scale does not change the length; TransformVector goes through the
// matrix and does apply scale.
Vector3 Transform::TransformDirection(const Vector3& d) const {
  return Rotation() * d;
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return Rotation().Inverse() * d;
}

Vector3 Transform::TransformVector(const Vector3& v) const {
  return LocalToWorldMatrix().MultiplyVector(v);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return WorldToLocalMatrix().MultiplyVector(v);
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
  // In Self space the delta turns with the object but is not scaled: it stays in world units.
  SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
  Quaternion q = Quaternion::Euler(eulers);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    localRotation_ = localRotation_ * q;
  } else {
    SetRotation(q * Rotation());
  }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // Turns the offset from the pivot, then the orientation by the same q, so the object keeps the
  // same side towards the point.
  SetPosition(point + q * (Position() - point));
  SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 forward = worldPosition - Position();
  // Compares a squared length, so targets nearer than about 1e-5 units, which give no usable
  // direction, leave the rotation alone.
  if (forward.SqrMagnitude() < 1e-10f) return;
  SetRotation(Quaternion::LookRotation(forward, worldUp));
}

}  // namespace engine
