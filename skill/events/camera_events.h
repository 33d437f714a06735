#pragma once
// The handler classes of the camera and time-scale events, registered by their event names. "CameraShake"
// shakes the current skill camera and lives as long as its shake; the three skill-camera events record the
// camera's pose when they run and stay alive until the fight is cleared; "TimeScaleEffect" ends at once.

#include "engine/core/type_info.h"
#include "skill/skill_event_manager.h"

namespace Zal::Skill {

class SkillEvent_101_CameraShake : public ISkillEvent {
  ZR5_TYPE(SkillEvent_101_CameraShake, ISkillEvent, "Zal.Skill.SkillEvent_101_CameraShake")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_101_CameraShake>& t) {
    t.Attribute(SkillEventAttribute("CameraShake", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_101_CameraShake(EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  // DoubleParams0 as an integer: 1 a shake of 0.06 s with amplitude 0.09, 0 one of 0.09 s with 0.24, both
  // at frequency 1, the handler dead when it ends; any other mode shakes nothing and the handler stays
  // alive until the fight is cleared.
  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override {}

  EventRecord eventData;

 private:
  bool isDead = false;
};

}  // namespace Zal::Skill

class SkillEvent_103_TimeScale : public Zal::Skill::ISkillEvent {
  ZR5_TYPE(SkillEvent_103_TimeScale, Zal::Skill::ISkillEvent, "SkillEvent_103_TimeScale")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_103_TimeScale>& t) {
    t.Attribute(Zal::Skill::SkillEventAttribute("TimeScaleEffect", ""))
        .Constructor<Zal::Skill::EventRecord>();
  }
  explicit SkillEvent_103_TimeScale(Zal::Skill::EventRecord e) : eventData(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  // The engine's time scale becomes the fight speed times the factor; the next such event or fight speed
  // change sets it again.
  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override {}

  Zal::Skill::EventRecord eventData;

 private:
  bool isDead = false;
};

namespace Zal::Skill {

class SkillEvent_107_VistrelCamera : public ISkillEvent {
  ZR5_TYPE(SkillEvent_107_VistrelCamera, ISkillEvent, "Zal.Skill.SkillEvent_107_VistrelCamera")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_107_VistrelCamera>& t) {
    t.Attribute(SkillEventAttribute("VistrelCamera", "")).Constructor<EventRecord>();
  }
  explicit SkillEvent_107_VistrelCamera(EventRecord e) : gSkillEvent(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  // Records the camera's pose as its previous pose; the handler never ends by itself.
  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override {}

  EventRecord gSkillEvent;

 private:
  bool isDead = false;
};

}  // namespace Zal::Skill

class SkillEvent_109_VistrelCameraUsualSkill : public Zal::Skill::ISkillEvent {
  ZR5_TYPE(SkillEvent_109_VistrelCameraUsualSkill, Zal::Skill::ISkillEvent,
           "SkillEvent_109_VistrelCameraUsualSkill")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_109_VistrelCameraUsualSkill>& t) {
    t.Attribute(Zal::Skill::SkillEventAttribute("VistrelCameraUsualSkill", ""))
        .Constructor<Zal::Skill::EventRecord>();
  }
  explicit SkillEvent_109_VistrelCameraUsualSkill(Zal::Skill::EventRecord e) : gSkillEvent(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  // Records the camera's pose as its previous pose; the handler never ends.
  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override {}

  Zal::Skill::EventRecord gSkillEvent;

 private:
  bool isDead = false;
};

class SkillEvent_110_VistrelCameraBossSkill : public Zal::Skill::ISkillEvent {
  ZR5_TYPE(SkillEvent_110_VistrelCameraBossSkill, Zal::Skill::ISkillEvent,
           "SkillEvent_110_VistrelCameraBossSkill")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_110_VistrelCameraBossSkill>& t) {
    t.Attribute(Zal::Skill::SkillEventAttribute("VistrelCameraBossSkill", ""))
        .Constructor<Zal::Skill::EventRecord>();
  }
  explicit SkillEvent_110_VistrelCameraBossSkill(Zal::Skill::EventRecord e) : gSkillEvent(std::move(e)) {}

  bool IsDead() const override { return isDead; }
  // Records the camera's pose as its previous pose; the handler never ends.
  void DoNew(SceneEntity* selfFSM) override;
  void Destroy() override {}

  Zal::Skill::EventRecord gSkillEvent;

 private:
  bool isDead = false;
};
