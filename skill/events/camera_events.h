#pragma once
// The handler classes of the camera and time-scale events, registered by their event names. "CameraShake"
// shakes the current skill camera and lives as long as its shake; the three skill-camera events record the
// camera's pose when they run and stay alive until the fight is cleared; "TimeScaleEffect" ends at once.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/timeline.h"
#include "engine/anim/virtual_camera.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "skill/skill_event_handler.h"
#include "skill/skill_event_manager.h"

namespace Zal::Skill {

class SkillEvent_101_CameraShake : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_101_CameraShake, SkillEventHandler, "Zal.Skill.SkillEvent_101_CameraShake")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_101_CameraShake>& t) {
    DescribeHandler(t, "CameraShake");
  }
  using SkillEventHandler::SkillEventHandler;

  // DoubleParams0 as an integer: 1 a shake of 0.06 s with amplitude 0.09, 0 one of 0.09 s with 0.24, both
  // at frequency 1, the handler dead when it ends; any other mode shakes nothing and the handler stays
  // alive until the fight is cleared.
  void DoNew(SceneEntity* selfFSM) override;
};

}  // namespace Zal::Skill

class SkillEvent_103_TimeScale : public Zal::Skill::SkillEventHandler {
  ZR5_TYPE(SkillEvent_103_TimeScale, Zal::Skill::SkillEventHandler, "SkillEvent_103_TimeScale")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_103_TimeScale>& t) {
    DescribeHandler(t, "TimeScaleEffect");
  }
  using Zal::Skill::SkillEventHandler::SkillEventHandler;

  // The engine's time scale becomes the fight speed times the factor; the next such event or fight speed
  // change sets it again.
  void DoNew(SceneEntity* selfFSM) override;
};

namespace Zal::Skill {

class SkillEvent_107_VistrelCamera : public SkillEventHandler {
  ZR5_TYPE(SkillEvent_107_VistrelCamera, SkillEventHandler, "Zal.Skill.SkillEvent_107_VistrelCamera")

 public:
  // What a virtual camera of the skill may aim at; declared for the scene data, nothing fills it.
  enum class VistrelTargetEnum : int {
    Normal = 0,
    WorldCenter = 1,
    CampCenter1 = 2,
    CampCenter2 = 3,
    CampCaster1 = 4,
    CampCaster2 = 5,
    Target = 6,
    Effect = 7
  };
  struct VistrelData {
    std::string name;
    int followEnum = 0;
    std::string followPath;
    int lookatEnum = 0;
    std::string lookatPath;
  };
  struct VistrelCameraData {
    std::vector<VistrelData> list;
  };
  // A virtual camera waiting for an effect, and whether it follows (else looks at) what it gets.
  struct NotConfigured {
    engine::Handle<engine::VirtualCamera> camera;
    bool isFollow = false;
  };

  static void Describe(engine::TypeBuilder<SkillEvent_107_VistrelCamera>& t) {
    DescribeHandler(t, "VistrelCamera");
  }
  using SkillEventHandler::SkillEventHandler;

  // Records the camera's pose as its previous pose; the handler never ends by itself.
  void DoNew(SceneEntity* selfFSM) override;

  // Offers a new effect to the first waiting camera whose key contains `vagueKey` (a plain substring test,
  // in the order the keys were added). A key with "/" aims at the target's child at the path after its
  // first "/" (the target itself, with an error line, when there is no such child). False when no key
  // matches.
  bool SetNotConfigured(std::string_view vagueKey, engine::Transform* target);
  void AddNotConfigured(std::string key, engine::VirtualCamera* target, bool isFollowAttr);
  // An anchor of the battle scene or the main target's model child at `path`, by VistrelTargetEnum; none
  // for Normal, Effect and any other value.
  engine::Transform* FindTargetTransform(int targetEnum, std::string_view path, SceneEntity* selfFSM) const;
  // The end of a skill camera's timeline: the camera back at its previous pose, drag unlocked, the handler
  // dead.
  void OnStopped(engine::TimelineDirector* director);

  // The skill-camera handlers' name for their record.
  const EventRecord& gSkillEvent = eventData;
  std::vector<std::pair<std::string, NotConfigured>> notConfiguredMap;
};

// Hands an effect the skill just made to the first live "VistrelCamera" handler, keyed by the effect's
// name up to its first "(".
void OfferToVistrelCamera(engine::Transform* effect);

}  // namespace Zal::Skill

class SkillEvent_109_VistrelCameraUsualSkill : public Zal::Skill::SkillEventHandler {
  ZR5_TYPE(SkillEvent_109_VistrelCameraUsualSkill, Zal::Skill::SkillEventHandler,
           "SkillEvent_109_VistrelCameraUsualSkill")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_109_VistrelCameraUsualSkill>& t) {
    DescribeHandler(t, "VistrelCameraUsualSkill");
  }
  using Zal::Skill::SkillEventHandler::SkillEventHandler;

  // Records the camera's pose as its previous pose; the handler never ends.
  void DoNew(SceneEntity* selfFSM) override;

  // The skill-camera handlers' name for their record.
  const Zal::Skill::EventRecord& gSkillEvent = eventData;
};

class SkillEvent_110_VistrelCameraBossSkill : public Zal::Skill::SkillEventHandler {
  ZR5_TYPE(SkillEvent_110_VistrelCameraBossSkill, Zal::Skill::SkillEventHandler,
           "SkillEvent_110_VistrelCameraBossSkill")

 public:
  static void Describe(engine::TypeBuilder<SkillEvent_110_VistrelCameraBossSkill>& t) {
    DescribeHandler(t, "VistrelCameraBossSkill");
  }
  using Zal::Skill::SkillEventHandler::SkillEventHandler;

  // Records the camera's pose as its previous pose; the handler never ends.
  void DoNew(SceneEntity* selfFSM) override;

  // The skill-camera handlers' name for their record.
  const Zal::Skill::EventRecord& gSkillEvent = eventData;
};
