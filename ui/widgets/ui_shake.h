#pragma once
// UIShake: a parallax that follows the device's tilt. Each late frame the turn and tilt targets ease
// towards the acceleration (which ones by the pair of motion axes), and the object's local position,
// rotation or both ease towards them.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vector.h"

// The settings of UIShake.
struct SetUp {
  float sensitivity = 15.0f;
  float maxturnSpeed = 1.0f;
  float maxTilt = 35.0f;
  float posRate = 1.5f;
};

// As a value a Vector4 (sensitivity, maxturnSpeed, maxTilt, posRate).
template <>
struct engine::ValueTraits<SetUp> {
  static Value ToValue(const SetUp& s) {
    return Vector4(s.sensitivity, s.maxturnSpeed, s.maxTilt, s.posRate);
  }
  static bool FromValue(const Value& v, SetUp& out) {
    const Vector4* p = v.Ptr<Vector4>();
    if (!p) return false;
    out = {p->x, p->y, p->z, p->w};
    return true;
  }
};

class UIShake : public engine::Component {
  ZR5_TYPE(UIShake, engine::Component, "UIShake")

 public:
  enum class MotionAxial : std::int32_t { All = 1, None = 2, x = 3, y = 4, z = 5 };
  enum class MotionMode : std::int32_t { Postion = 1, Rotation = 2, All = 3 };

  static void Describe(engine::TypeBuilder<UIShake>& t) {
    t.Field("motionAxial1", &UIShake::motionAxial1)
        .Field("motionAxial2", &UIShake::motionAxial2)
        .Field("motionMode", &UIShake::motionMode)
        .Field("setUp", &UIShake::setUp)
        .Field("tager", &UIShake::tager)
        .Field("ReversePosition", &UIShake::ReversePosition);
  }

  MotionAxial motionAxial1 = MotionAxial::All;
  MotionAxial motionAxial2 = MotionAxial::None;
  MotionMode motionMode = MotionMode::Rotation;
  SetUp setUp;
  // The object the parallax runs for; itself when created.
  engine::Handle<engine::SceneObject> tager;
  engine::Vector3 m_MobileOrientation;
  // The targets: Euler angles, and the position they give.
  engine::Vector3 m_tagerTransform;
  engine::Vector3 m_tagerPos;
  // The local position when created.
  engine::Vector3 m_OrignPos;
  engine::Vector3 ReversePosition{1.0f, 1.0f, 1.0f};

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;
};
