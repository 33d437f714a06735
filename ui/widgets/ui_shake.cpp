/*
 * Turns the device's acceleration into eased tilt and turn targets, then moves the object's local
 * position, rotation or both towards them once per late frame. The targets stay in the component
 * between frames, so two easings run in series: acceleration into target, then target into
 * transform. Creation must come first, because it stores the rest position that the position-only
 * mode adds its offset to.
 */
#include "ui/widgets/ui_shake.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/math/quaternion.h"

void UIShake::OnCreate() {
  m_tagerTransform = engine::Vector3::Zero;
  m_tagerPos = engine::Vector3::Zero;
  m_OrignPos = GetTransform()->LocalPosition();
  tager = GetSceneObject();
}

void UIShake::OnLateUpdate() {
  // An empty handle stops the parallax, and the object keeps the pose it has reached.
  if (!tager) return;
  using A = MotionAxial;
  const A a1 = motionAxial1, a2 = motionAxial2;
  if (a1 == A::None && a2 == A::None) return;
  const engine::Vector3 acceleration = engine::Input::Acceleration();
  const engine::Vector3 o(acceleration.x + 1.0f, acceleration.y + 1.0f, acceleration.z);
  m_MobileOrientation = o;
  const engine::Vector3 r = ReversePosition;
  const SetUp& s = setUp;
  engine::Vector3& t = m_tagerTransform;
  constexpr float kEase = 0.2f;
  // Each call closes a fifth of the remaining gap whatever the frame time: from 0 towards -1, t.y
  // becomes -0.2, then -0.36.
  auto turn = [&] { t.y = engine::Math::Lerp(t.y, -(o.x * s.maxturnSpeed * r.y), kEase); };
  auto tiltX = [&] { t.x = engine::Math::Lerp(t.x, o.y * s.maxTilt * r.x, kEase); };
  auto tiltZ = [&](bool plus) {
    const float target = o.z * s.maxTilt * r.z;
    t.z = engine::Math::Lerp(t.z, plus ? target : -target, kEase);
  };
  // Matches a pair in either order. The single-axis branches do not use it: they need the axis in
  // motionAxial1 and None in motionAxial2.
  auto is = [&](A x, A y) { return (a1 == x && a2 == y) || (a1 == y && a2 == x); };
  if (a1 == A::All && a2 == A::All) {
    turn();
    tiltX();
    tiltZ(true);
  } else if (a1 == A::x && a2 == A::None) {
    tiltX();
  } else if (a1 == A::y && a2 == A::None) {
    turn();
  } else if (a1 == A::z && a2 == A::None) {
    tiltZ(false);
  } else if (is(A::x, A::y)) {
    turn();
    tiltX();
  } else if (is(A::x, A::z)) {
    tiltX();
    tiltZ(false);
  } else if (is(A::y, A::z)) {
    turn();
    tiltZ(false);
  }
  // Any other pair updates no target; the object still eases towards the ones it holds.
  m_tagerPos = engine::Vector3(t.y, -t.x, t.z);
  const float k = engine::Time::DeltaTime() * s.sensitivity;
  engine::Transform* self = GetTransform();
  if (motionMode == MotionMode::Postion)
    self->SetLocalPosition(
        engine::Vector3::Lerp(self->LocalPosition(), m_OrignPos + m_tagerPos * s.posRate, k));
  if (motionMode == MotionMode::All)
    self->SetLocalPosition(engine::Vector3::Lerp(self->LocalPosition(), m_tagerPos * s.posRate, k));
  if (motionMode == MotionMode::Rotation || motionMode == MotionMode::All)
    self->SetLocalRotation(engine::Quaternion::Lerp(self->LocalRotation(), engine::Quaternion::Euler(t), k));
}
