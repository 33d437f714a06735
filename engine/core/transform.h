#pragma once
// Transforms: a scene object's pose relative to its parent, and its place among its parent's children.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Transform : public Component {
  ZR5_TYPE(Transform, Component, "Engine.Transform")

 public:
  Transform() = default;
  ~Transform() override;

  // Counts the transforms that have read as dead so far. A cache of transforms taken from handles stays
  // valid while the count it was taken at is unchanged, so it need not read each one's liveness again.
  static std::uint64_t Deaths() { return deaths_.load(std::memory_order_acquire); }

  // Hierarchy.
  Transform* Parent() const { return parent_; }
  // Re-parents; with keepWorldPose the world position, rotation and (as far as it can be) scale stay.
  // A parent at or below this transform is refused with an error, nothing changes.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  Transform* Root();
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  // A child by name, or a "/"-separated path of names below this transform; inactive ones included.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;
  void DetachChildren();

  // Local pose.
  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) { localPosition_ = p; }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) { localRotation_ = q; }
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { localRotation_ = Quaternion::Euler(e); }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) { localScale_ = s; }

  // World pose.
  Vector3 Position() const;
  void SetPosition(const Vector3& p);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  // The world scale as far as a scale can express it (exact without rotated, non-uniform parents).
  Vector3 LossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Matrix4x4 LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;
  Vector3 Forward() const { return Rotation() * Vector3::Forward; }
  Vector3 Right() const { return Rotation() * Vector3::Right; }
  Vector3 Up() const { return Rotation() * Vector3::Up; }

  enum class Space { World, Self };
  void Translate(const Vector3& delta, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::Up);

 protected:
  // After its parent changed, a child came, went or moved among its siblings, or its object's activation
  // in the hierarchy changed: for transforms that keep something that follows the hierarchy.
  virtual void OnHierarchyChanged() {}
  void OnMarkedDead() override { deaths_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  friend class SceneObject;
  friend class Engine;
  void RemoveChild(Transform* child);

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_ = Vector3::Zero;
  Quaternion localRotation_ = Quaternion::Identity;
  Vector3 localScale_ = Vector3::One;

  static inline std::atomic<std::uint64_t> deaths_{0};
};

}  // namespace engine
