#pragma once
// A level-of-detail scheme for effects that nothing in the runtime drives: ParticleControl shows its
// renderer groups by distance and frame rate, SceneEffectScript shows its effects by ground distance, and
// ParticleActiveManager, a component singleton, holds both kinds and applies the scheme when asked
// (UpdateLiveness, UpdateScene). Scripts switch the manager on and off through
// SceneHelper.SetParticleActiveMgrEnable. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"
#include "foundation/services/singleton.h"

enum class ParticleActive : std::int32_t {
  MainActive = 0,
  MidActive = 1,
  DetailActive = 2,
  NoneActive = 3,
};

// Renderers in three groups: main shows first, detail last.
class ParticleControl : public engine::Component {
  ZR5_TYPE(ParticleControl, engine::Component, "ParticleControl")

 public:
  static void Describe(engine::TypeBuilder<ParticleControl>& t) {
    t.Field("mainParticles", &ParticleControl::mainParticles)
        .Field("midParticles", &ParticleControl::midParticles)
        .Field("detailParticles", &ParticleControl::detailParticles);
  }

  std::vector<engine::Handle<engine::Renderer>> mainParticles;
  std::vector<engine::Handle<engine::Renderer>> midParticles;
  std::vector<engine::Handle<engine::Renderer>> detailParticles;

  // Enables the detail, mid and main groups as told, each from its last entry to its first, touching only
  // renderers whose state differs.
  void EnabeRenders(bool hEnable, bool mEnable, bool lEnable);
  // MainActive: main only; MidActive: mid and main; DetailActive: all; anything else: none.
  void UpdateParticles(ParticleActive pa);
  // From its object's position.
  float GetDistance(const engine::Vector3& center) const;

  void OnStart() override;
  void OnDestroy() override;

 private:
  // The manager it registered with; its destruction unregisters only from that one.
  engine::Handle<engine::Component> manager_;
};

// Shows the particle objects under it within a ground radius of a point (DISTANCE_SQR, squared).
class SceneEffectScript : public engine::Component {
  ZR5_TYPE(SceneEffectScript, engine::Component, "SceneEffectScript")

 public:
  static void Describe(engine::TypeBuilder<SceneEffectScript>& t) {
    t.Field("DISTANCE_SQR", &SceneEffectScript::DISTANCE_SQR);
  }

  // A squared distance on the ground plane; 1600 (40 units) by default.
  float DISTANCE_SQR = 1600;
  // The objects of every particle system under its object, inactive included, in hierarchy order.
  std::vector<engine::Handle<engine::SceneObject>> effectArr;

  // From the last object to the first: one farther than the radius is deactivated, one within it
  // activated; height is ignored.
  void UpdateParticles(const engine::Vector3& selfPos);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  engine::Handle<engine::Component> manager_;
};

class ParticleActiveManager : public Quillmore::Singleton<ParticleActiveManager> {
  ZR5_TYPE(ParticleActiveManager, Quillmore::Singleton<ParticleActiveManager>, "ParticleActiveManager")

 public:
  // One row of the scheme: at more than `fps` frames per second, all groups show nearer than dis2, mid and
  // main nearer than dis1, main nearer than dis0.
  struct activeRate {
    activeRate(std::int32_t fps, float dis0, float dis1, float dis2)
        : fps(fps), dis0(dis0), dis1(dis1), dis2(dis2) {}
    std::int32_t fps;
    float dis0;
    float dis1;
    float dis2;
  };

  // Declared periods of the scheme; nothing here reads them.
  static constexpr float UPDATE_TIME = 0.5f;
  static constexpr float UPDATE_TIME_SCENE = 1.0f;
  float stepTime = 0;

  std::vector<engine::Handle<ParticleControl>> particleActorArr;
  std::vector<engine::Handle<SceneEffectScript>> particleSceneArr;
  activeRate rate0{40, 50, 20, 10};
  activeRate rate1{30, 40, 10, 5};
  activeRate rate2{20, 30, 7, 2};
  activeRate rate3{19, 30, 5, 1};

  // rate0 above 40 fps, rate1 above 30, rate2 above 20, else rate3.
  const activeRate& getRate(std::int32_t fps) const;
  void UpdateLiveness(std::int32_t fps, const engine::Vector3& center);
  void UpdateScene(const engine::Vector3& selfPos);
  void addParticleControl(ParticleControl* control);
  void removeParticleControl(ParticleControl* control);
  void addSceneEffect(SceneEffectScript* effect);
  void removeSceneEffect(SceneEffectScript* effect);

  // Every registered control shows all its groups.
  void OnDisable() override;
};

// Switches the manager's component, making the manager on first use.
void SetParticleActiveMgrEnable(bool enable);
