#pragma once
// The template skill's camera parts: they start a skill camera of a kind (its virtual cameras aimed at the
// caster and the targets, its camera track unmuted, its timeline played), end it through the return
// timeline "FanHui", and shake the main camera or the skill camera's offset. Casters of the enemy side
// (camp 2) leave the camera alone, except for the two tween shakes. They follow the players' timing rules
// (skill_players.h) and end once. Main thread only.

#include <string_view>

#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "skill/template/skill_base.h"
#include "view/camera/camera_manager.h"

// Starts the skill camera of `cameraType` after a fight-speed countdown.
class SkillPlayCameraNormalSkill : public SkillBase {
  ZR5_TYPE(SkillPlayCameraNormalSkill, SkillBase, "SkillPlayCameraNormalSkill")

 public:
  static constexpr std::string_view CAMERAPOINT = "Bip001";

  static void Describe(engine::TypeBuilder<SkillPlayCameraNormalSkill>& t) {
    t.Field("delay", &SkillPlayCameraNormalSkill::delay)
        .Field("cameraType", &SkillPlayCameraNormalSkill::cameraType)
        .Field("ignoreScript", &SkillPlayCameraNormalSkill::ignoreScript);
  }
  // With ignoreScript the part ends at once.
  void StartSkill(float speed) override;

  float delay = 0;
  VistrelMoveType cameraType = VistrelMoveType::MoveSingleSkill;
  bool ignoreScript = false;

 protected:
  void OnUpdate() override;

 private:
  void CameraPlay();
};

// Ends the running skill camera through the return timeline after a fight-speed countdown.
class SkillPlayCameraBack : public SkillBase {
  ZR5_TYPE(SkillPlayCameraBack, SkillBase, "SkillPlayCameraBack")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayCameraBack>& t) {
    t.Field("delay", &SkillPlayCameraBack::delay).Field("ignoreScript", &SkillPlayCameraBack::ignoreScript);
  }
  void StartSkill(float speed) override;

  float delay = 0;
  bool ignoreScript = false;

 protected:
  void OnUpdate() override;

 private:
  void CameraBack();
};

// A short shake after a fight-speed countdown: of the main camera when no skill camera runs, else of the
// skill camera's offset.
class SkillPlayCameraShake : public SkillBase {
  ZR5_TYPE(SkillPlayCameraShake, SkillBase, "SkillPlayCameraShake")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayCameraShake>& t) {
    t.Field("delay", &SkillPlayCameraShake::delay)
        .Field("time", &SkillPlayCameraShake::time)
        .Field("amplitude", &SkillPlayCameraShake::amplitude)
        .Field("frequency", &SkillPlayCameraShake::frequency);
  }

  float delay = 0;
  float time = 0.09f;
  float amplitude = 0.24f;
  float frequency = 1;

 protected:
  void OnUpdate() override;

 private:
  void ShakeCamera();
};

// A position shake of the main camera planned when the skill starts, its stretched delay the tween's.
class SkillStartShakeCamera : public SkillBase {
  ZR5_TYPE(SkillStartShakeCamera, SkillBase, "SkillStartShakeCamera")

 public:
  static void Describe(engine::TypeBuilder<SkillStartShakeCamera>& t) {
    t.Field("delay", &SkillStartShakeCamera::delay)
        .Field("shakeAmount", &SkillStartShakeCamera::shakeAmount)
        .Field("time", &SkillStartShakeCamera::time);
  }
  void StartSkill(float speed) override;

  float delay = 0;
  engine::Vector3 shakeAmount;
  float time = 0;
};

// A position shake of the main camera after a fight-speed countdown or at once on the hit; only while the
// player's setting enables camera shakes.
class SkillTargetShakeCamera : public SkillBase {
  ZR5_TYPE(SkillTargetShakeCamera, SkillBase, "SkillTargetShakeCamera")

 public:
  static void Describe(engine::TypeBuilder<SkillTargetShakeCamera>& t) {
    t.Field("delay", &SkillTargetShakeCamera::delay)
        .Field("shakeAmount", &SkillTargetShakeCamera::shakeAmount)
        .Field("time", &SkillTargetShakeCamera::time)
        .Method("ApplyTargetEvent", &SkillTargetShakeCamera::ApplyTargetEvent)
        .Method("ClearTargetEvent", &SkillTargetShakeCamera::ClearTargetEvent);
  }
  void ApplyTargetEvent() { PlayShake(); }
  void ClearTargetEvent();

  float delay = 0;
  engine::Vector3 shakeAmount;
  // Seconds at fight speed 1.
  float time = 0;

 protected:
  void OnUpdate() override;

 private:
  void PlayShake();
};
