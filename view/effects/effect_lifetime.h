#pragma once
// Components that ride on effect objects and decide how long an effect lives, how many particles it may
// hold at the current quality level, how fast it plays, how large it is and which of its renderers show at
// which quality level. Artists place most of them on effect templates; the skill handlers add
// ParticleParentAutoDestroy, ParticleSpeedDeal and ParticleDieDeal to the effects they spawn; the effect
// loaders hand their pool to an AutoDestroy. Quality levels are the quality manager's 0, 1 and 2 (2 the
// richest). Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/lua/lua_ref.h"
#include "engine/math/vector.h"
#include "engine/render/renderer.h"
#include "view/screen/quality_manager.h"

namespace Quillmore::PoolCache {
class CachePoolAsync;
}

// Returns its object to a pool, or destroys it, after a lifetime in scaled time.
class AutoDestroy : public engine::Component {
  ZR5_TYPE(AutoDestroy, engine::Component, "AutoDestroy")

 public:
  using DestroyCallback = std::function<void(engine::SceneObject*)>;

  static void Describe(engine::TypeBuilder<AutoDestroy>& t) {
    t.Field("lifetime", &AutoDestroy::lifetime).Method("AutoRecycle", &AutoDestroy::AutoRecycle);
  }

  // Seconds until the object is recycled; 0 (the default) starts no timer on enable.
  float lifetime = 0;
  // Called once, with the object, when the component is next disabled; none by default.
  DestroyCallback onDestroyCallback;
  // The pool that takes the object back; none (the default) destroys it instead. Pools live as long as the
  // caches that own them, which outlive their instances.
  Quillmore::PoolCache::CachePoolAsync* cachePool = nullptr;

  // Stores both and recycles after `lifeTime` seconds of scaled time.
  void InvokeAutoDestroy(float lifeTime, DestroyCallback destroyCallback);
  // Back to cachePool, or destroyed.
  void AutoRecycle();
  // A callback that calls `func` with this component's object while the script function lives.
  DestroyCallback Action(const engine::LuaFunction& func);

  // A lifetime set starts a timer, so a pooled object restarts its timer each time it is spawned again.
  void OnEnable() override;
  // Cancels the timer and calls the callback once.
  void OnDisable() override;
};

// Ends its object once its animator has reached the state "end", its particle system has died and its
// play-once legacy animation has run out; caps the particle system by quality level at start.
class ParticleAutoDestroy : public engine::Component {
  ZR5_TYPE(ParticleAutoDestroy, engine::Component, "ParticleAutoDestroy")

 public:
  static void Describe(engine::TypeBuilder<ParticleAutoDestroy>& t) {
    t.Method("DestroyAnimation", &ParticleAutoDestroy::DestroyAnimation);
  }

  // Systems allowing more particles than this are capped.
  static constexpr int kCapAbove = 500;
  // The caps of levels 0, 1 and 2.
  static constexpr int kCaps[3] = {600, 300, 100};

  engine::Handle<engine::Animator> animator;
  bool isAddEvent = false;
  engine::Handle<engine::ParticleSystem> ps;
  engine::Handle<engine::Animation> ani;

  // Run by name from the animation event at the clip's end.
  void DestroyAnimation();

  void OnStart() override;
  void OnUpdate() override;
};

// Gives its effect an AutoDestroy timed to the longest of its particle systems and animator clips (2 s
// when they give none) and caps its particle systems by quality level; an object that already has an
// AutoDestroy is left alone. It lives for one spawn.
class ParticleParentAutoDestroy : public engine::Component {
  ZR5_TYPE(ParticleParentAutoDestroy, engine::Component, "ParticleParentAutoDestroy")

 public:
  static void Describe(engine::TypeBuilder<ParticleParentAutoDestroy>& t) {
    t.Field("maxParticles", &ParticleParentAutoDestroy::maxParticles)
        .Method("SetOnce", &ParticleParentAutoDestroy::SetOnce);
  }

  // The caps of levels 0, 1 and 2.
  static constexpr int kCaps[3] = {100, 50, 10};
  // The lifetime given when the effect's systems and animators give none.
  static constexpr float kDefaultLifetime = 2;

  // Particle systems allowing more than this many particles are capped; 500 by default.
  std::int32_t maxParticles = 500;

  // Every particle system under the object stops looping; every legacy animation there, and its clip,
  // plays once.
  void SetOnce();

  void OnStart() override;
  // Removes itself, so that a re-used effect gets a fresh one from its spawner.
  void OnDisable() override;

 private:
  void Cap(engine::ParticleSystem& system) const;
};

// A flying effect that loops in the state "<base>_loop" and, told to end, plays "<base>_die" and is
// recycled when that clip has run (plus a second), both in fight-speed time. The base is the object's name
// without its last 10 characters, its whole name when shorter.
class ParticleDieDeal : public engine::Component {
  ZR5_TYPE(ParticleDieDeal, engine::Component, "ParticleDieDeal")

 public:
  static void Describe(engine::TypeBuilder<ParticleDieDeal>& t) {
    t.Method("PlayEnd", &ParticleDieDeal::PlayEnd).Method("AutoRecycle", &ParticleDieDeal::AutoRecycle);
  }

  static constexpr std::size_t kNameSuffixLength = 10;

  engine::Handle<engine::Animator> animator;
  std::string endState;
  std::string realName;
  // Set by the caller; none destroys the object instead.
  Quillmore::PoolCache::CachePoolAsync* cachePool = nullptr;

  // Without an animator the object is destroyed at once.
  void PlayEnd();
  void AutoRecycle();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
};

// Plays its effect's particle systems and animators at the fight speed read at start. It lives for one
// spawn.
class ParticleSpeedDeal : public engine::Component {
  ZR5_TYPE(ParticleSpeedDeal, engine::Component, "ParticleSpeedDeal")

 public:
  void OnStart() override;
  void OnDisable() override;
};

// Scales the particle systems under its object by curScale, either their start size, speed and gravity or,
// with scaleType 1, their local scale; always from the values recorded when it woke.
class ParticlesSize : public engine::Component {
  ZR5_TYPE(ParticlesSize, engine::Component, "ParticlesSize")

 public:
  static void Describe(engine::TypeBuilder<ParticlesSize>& t) {
    t.Field("curScale", &ParticlesSize::curScale)
        .Field("scaleType", &ParticlesSize::scaleType)
        .Method("InitParticlySystem", &ParticlesSize::InitParticlySystem)
        .Method("ScaleParticleSystem", &ParticlesSize::ScaleParticleSystem);
  }

  std::vector<engine::Handle<engine::ParticleSystem>> particles;
  // From the template data; 1 (no scaling) by default.
  float curScale = 1;
  // From the template data; 1 scales the local scale, any other value the start values. 0 by default.
  float scaleType = 0;
  // Recorded per entry of particles.
  std::vector<engine::Vector3> oldTransScales;
  std::vector<float> OldStartSize;
  std::vector<float> OldStartSpeed;
  std::vector<float> OldgravityModifier;
  std::int32_t particlesLength = 0;

  void InitParticlySystem();
  void ScaleParticleSystem(float scale);

  void OnCreate() override;
};

// Shows the objects of its renderers by quality level: level 2 both lists, level 1 the simple ones, level
// 0 neither; any other level changes nothing.
class ParticleQualityControl : public engine::Component {
  ZR5_TYPE(ParticleQualityControl, engine::Component, "ParticleQualityControl")

 public:
  static void Describe(engine::TypeBuilder<ParticleQualityControl>& t) {
    t.Field("BeautifulRenderer", &ParticleQualityControl::BeautifulRenderer)
        .Field("SimpleRenderer", &ParticleQualityControl::SimpleRenderer)
        .Method("OnQualityChanged", &ParticleQualityControl::OnQualityChanged);
  }

  std::vector<engine::Handle<engine::Renderer>> BeautifulRenderer;
  std::vector<engine::Handle<engine::Renderer>> SimpleRenderer;

  void OnQualityChanged(std::int32_t quality);

  void OnEnable() override;
  void OnDisable() override;

 private:
  // The callback added while enabled; a copy of it removes it.
  QualityManager::OnQualityChanged qualityCallback_;
};
