#pragma once
// The template skill's players of effects and sounds, and the timing rules every player part shares:
// - fight-speed countdown: `delay` runs down by the frame's delta times the fight speed from the moment the
//   part exists; the part acts on the first frame it is at most 0 (StartSkill does nothing);
// - stretched delay: StartSkill applies the fight-speed delay rule, then `delay` runs down by the frame's
//   delta alone;
// - target event: "ApplyTargetEvent" plays after delay / fight speed seconds (a delayed call of the part's
//   "PlayParticle"), "ClearTargetEvent" ends the part without playing;
// - effects off: the parts that say so end when they are made with enableParticle false.
// Every part acts once (the area part once per effect) and then ends, whether or not it played anything.
// Effects come from the skill-effect pool and outlive their part, which keeps no reference to them.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_info.h"
#include "engine/math/vector.h"
#include "skill/template/skill_base.h"

// The common ground of the effect players: the template and the effect's end-of-life components.
class SkillParticlePart : public SkillBase {
  ZR5_TYPE(SkillParticlePart, SkillBase, "SkillParticlePart")

 public:
  static void Describe(engine::TypeBuilder<SkillParticlePart>& t) {
    t.Field("delay", &SkillParticlePart::delay)
        .Field("particle", &SkillParticlePart::particle)
        .Field("particleAutoDestroy", &SkillParticlePart::particleAutoDestroy);
  }

  // Seconds before playing, by the part's rule.
  float delay = 0;
  // The effect template: an object template's prototype, or the template entry of a bundle (as a
  // template's asset reference gives it).
  engine::Handle<engine::Object> particle;
  // The effect recycles itself when its own play time is over.
  bool particleAutoDestroy = true;

 protected:
  // The prototype `particle` names, or none.
  engine::SceneObject* Template() const;
  // Whether the template, effects, the skill and (when `needCaster`) the caster are there.
  bool CanPlay(bool needCaster) const;
  // An instance of the template from the skill-effect pool, with the end-of-life component when
  // particleAutoDestroy and the fight-speed component when `speed`; none without the pool's instance.
  engine::Transform* SpawnEffect(bool speed) const;
  // The fight-speed countdown; true on the frame the part should act.
  bool CountDown();
  // The target-event rule's halves.
  void ScheduleOnHit();
  void EndOnClear();
  // The effects-off rule.
  void EndWhenDark();
};

// At the caster's mount after a fight-speed countdown.
class SkillPlayStartParticle : public SkillParticlePart {
  ZR5_TYPE(SkillPlayStartParticle, SkillParticlePart, "SkillPlayStartParticle")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayStartParticle>& t) {
    t.Field("mountOfStartGo", &SkillPlayStartParticle::mountOfStartGo)
        .Field("distance", &SkillPlayStartParticle::distance)
        .Field("particleMoveWithParent", &SkillPlayStartParticle::particleMoveWithParent)
        .Field("particleRotateWithParent", &SkillPlayStartParticle::particleRotateWithParent)
        .Method("PlayParticle", &SkillPlayStartParticle::PlayParticle);
  }
  void PlayParticle();

  std::string mountOfStartGo = "EffectPoint";
  // Local offset under the mount, only when the effect follows it.
  engine::Vector3 distance;
  // The effect becomes a child of the mount; else it is placed at the mount's position (without distance).
  bool particleMoveWithParent = false;
  // Not a child: take the mount's rotation.
  bool particleRotateWithParent = true;

 protected:
  void OnCreate() override { EndWhenDark(); }
  void OnUpdate() override {
    if (CountDown()) PlayParticle();
  }
};

// On every target of a group that has an active model, after a fight-speed countdown.
class SkillPlayTargetParticle : public SkillParticlePart {
  ZR5_TYPE(SkillPlayTargetParticle, SkillParticlePart, "SkillPlayTargetParticle")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayTargetParticle>& t) {
    t.Field("duanCnt", &SkillPlayTargetParticle::duanCnt)
        .Field("mountOfTargetGo", &SkillPlayTargetParticle::mountOfTargetGo)
        .Field("posOffset", &SkillPlayTargetParticle::posOffset)
        .Method("PlayParticle", &SkillPlayTargetParticle::PlayParticle);
  }
  void PlayParticle();

  // The index of the target group.
  int duanCnt = 0;
  std::string mountOfTargetGo = "HurtPoint";
  engine::Vector3 posOffset;

 protected:
  void OnCreate() override { EndWhenDark(); }
  void OnUpdate() override {
    if (CountDown()) PlayParticle();
  }
  // The effects on the group's targets; `speed` adds the fight-speed component.
  void PlayOnTargets(bool speed);
};

// As SkillPlayTargetParticle, when the hit happens; its effects follow the fight speed.
class SkillEventPlayTargetParticle : public SkillPlayTargetParticle {
  ZR5_TYPE(SkillEventPlayTargetParticle, SkillPlayTargetParticle, "SkillEventPlayTargetParticle")

 public:
  static void Describe(engine::TypeBuilder<SkillEventPlayTargetParticle>& t) {
    t.Method("PlayParticle", &SkillEventPlayTargetParticle::PlayParticle)
        .Method("ApplyTargetEvent", &SkillEventPlayTargetParticle::ApplyTargetEvent)
        .Method("ClearTargetEvent", &SkillEventPlayTargetParticle::ClearTargetEvent);
  }
  SkillEventPlayTargetParticle() { mountOfTargetGo = "point_hit"; }
  void PlayParticle();
  void ApplyTargetEvent() { ScheduleOnHit(); }
  void ClearTargetEvent() { EndOnClear(); }

 protected:
  void OnUpdate() override {}
};

// At a camp centre under the fight's effect holder, after a fight-speed countdown.
class SkillPlayPositionParticle : public SkillParticlePart {
  ZR5_TYPE(SkillPlayPositionParticle, SkillParticlePart, "SkillPlayPositionParticle")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayPositionParticle>& t) {
    t.Field("posType", &SkillPlayPositionParticle::posType)
        .Method("PlayParticle", &SkillPlayPositionParticle::PlayParticle);
  }
  void PlayParticle();

  // 1 the caster's side's centre, 2 the other side's, any other value: where the pool put it.
  int posType = 1;

 protected:
  void OnCreate() override { EndWhenDark(); }
  void OnUpdate() override {
    if (CountDown()) PlayParticle();
  }
};

// At the skill's target position when the hit happens.
class SkillEventPlayPositionParticle : public SkillParticlePart {
  ZR5_TYPE(SkillEventPlayPositionParticle, SkillParticlePart, "SkillEventPlayPositionParticle")

 public:
  static void Describe(engine::TypeBuilder<SkillEventPlayPositionParticle>& t) {
    t.Method("PlayParticle", &SkillEventPlayPositionParticle::PlayParticle)
        .Method("ApplyTargetEvent", &SkillEventPlayPositionParticle::ApplyTargetEvent)
        .Method("ClearTargetEvent", &SkillEventPlayPositionParticle::ClearTargetEvent);
  }
  void PlayParticle();
  void ApplyTargetEvent() { ScheduleOnHit(); }
  void ClearTargetEvent() { EndOnClear(); }
};

// At the four fixed strike positions of the caster's opponents when the hit happens.
class SkillEventPlayYuLeiParticle : public SkillParticlePart {
  ZR5_TYPE(SkillEventPlayYuLeiParticle, SkillParticlePart, "SkillEventPlayYuLeiParticle")

 public:
  static void Describe(engine::TypeBuilder<SkillEventPlayYuLeiParticle>& t) {
    t.Method("PlayParticle", &SkillEventPlayYuLeiParticle::PlayParticle)
        .Method("ApplyTargetEvent", &SkillEventPlayYuLeiParticle::ApplyTargetEvent)
        .Method("ClearTargetEvent", &SkillEventPlayYuLeiParticle::ClearTargetEvent);
  }
  void PlayParticle();
  void ApplyTargetEvent() { ScheduleOnHit(); }
  void ClearTargetEvent() { EndOnClear(); }
};

// particleNums effects at random places of a square under the caster's mount, one every `duration`
// seconds after a stretched delay.
class SkillPlayAreaRandomParticle : public SkillParticlePart {
  ZR5_TYPE(SkillPlayAreaRandomParticle, SkillParticlePart, "SkillPlayAreaRandomParticle")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayAreaRandomParticle>& t) {
    t.Field("particleNums", &SkillPlayAreaRandomParticle::particleNums)
        .Field("mountOfStartGo", &SkillPlayAreaRandomParticle::mountOfStartGo)
        .Field("radius", &SkillPlayAreaRandomParticle::radius)
        .Field("duration", &SkillPlayAreaRandomParticle::duration)
        .Field("distance", &SkillPlayAreaRandomParticle::distance);
  }
  void StartSkill(float speed) override;

  int particleNums = 0;
  std::string mountOfStartGo = "Bone001";
  // Half the square's width.
  float radius = 0;
  // Seconds between two effects.
  float duration = 0;
  // The square's centre under the mount.
  engine::Vector3 distance;
  // Seconds since the last effect.
  float startTime = 0;

 protected:
  void OnCreate() override { EndWhenDark(); }
  void OnUpdate() override;

 private:
  void PlaceOne();
};

// Skill sounds: one name of `sounds` at random each time, through the sound manager's skill sounds.
class SkillSoundPart : public SkillBase {
  ZR5_TYPE(SkillSoundPart, SkillBase, "SkillSoundPart")

 public:
  static void Describe(engine::TypeBuilder<SkillSoundPart>& t) {
    t.Field("delay", &SkillSoundPart::delay)
        .Field("sounds", &SkillSoundPart::sounds)
        .Field("loop", &SkillSoundPart::loop)
        .Field("volume", &SkillSoundPart::volume)
        .Field("priority", &SkillSoundPart::priority)
        .Field("minPitch", &SkillSoundPart::minPitch)
        .Field("maxPitch", &SkillSoundPart::maxPitch)
        .Field("extension", &SkillSoundPart::extension);
  }

  float delay = 0;
  std::vector<std::string> sounds;
  bool loop = false;
  float volume = 1;
  int priority = 128;
  // The pitch range; a minimum above the maximum raises the maximum to it (the field changes).
  float minPitch = 0.6f;
  float maxPitch = 1.2f;
  std::string extension = "ogg";

 protected:
  // One sound at `position`, starting after `startDelay`; nothing without names or a sound manager.
  void AddSound(engine::Vector3 position, float startDelay);
};

// At the caster after a fight-speed countdown; the (spent) rest of the delay is the sound's start delay.
class SkillPlayStartSound : public SkillSoundPart {
  ZR5_TYPE(SkillPlayStartSound, SkillSoundPart, "SkillPlayStartSound")

 protected:
  void OnUpdate() override;
};

// On the first two places of a target group when the hit happens; `delay` is the sounds' start delay.
class SkillPlayTargetSound : public SkillSoundPart {
  ZR5_TYPE(SkillPlayTargetSound, SkillSoundPart, "SkillPlayTargetSound")

 public:
  static void Describe(engine::TypeBuilder<SkillPlayTargetSound>& t) {
    t.Field("duanCnt", &SkillPlayTargetSound::duanCnt)
        .Method("ApplyTargetEvent", &SkillPlayTargetSound::ApplyTargetEvent)
        .Method("ClearTargetEvent", &SkillPlayTargetSound::ClearTargetEvent);
  }
  void ApplyTargetEvent();
  void ClearTargetEvent();

  int duanCnt = 0;
};
