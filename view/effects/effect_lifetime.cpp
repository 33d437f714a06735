/*
 * Times, caps, scales and switches effects through components that share one helper for the
 * particle cap and one for the return to a pool. A timer in AutoDestroy or ParticleDieDeal ends in
 * AutoRecycle; disabling the component cancels that timer, and in AutoDestroy also runs the
 * callback. ParticleParentAutoDestroy measures its effect at start and hands the time to an
 * AutoDestroy it adds, while ParticleAutoDestroy polls its object at every update instead.
 * ParticlesSize must record the start values before it scales them.
 */
#include "view/effects/effect_lifetime.h"

#include <algorithm>
#include <utility>

#include "engine/core/transform.h"
#include "fight/fight_manager.h"
#include "resources/pool_cache/cache_pool_async.h"

namespace {

// AutoDestroy and ParticleDieDeal both register a method under this name in Describe, and
// CancelCalls has to get the same name as CallLater.
constexpr const char* kAutoRecycle = "AutoRecycle";

// The cap of the current level for a system allowing more than `above` particles; other levels leave it.
void CapByLevel(engine::ParticleSystem& system, int above, const int (&caps)[3]) {
  if (system.maxParticles <= above) return;
  const std::int32_t level = QualityManager::currentQuality();
  if (level < 0 || level > 2) return;
  // The minimum keeps a cap from raising a system's own limit: with caps of 600, 300 and 100, a
  // system of 550 stays at 550 on level 0 and drops to 300 on level 1.
  system.maxParticles = std::min(system.maxParticles, caps[level]);
}

float FightSpeed() {
  const FightManager* fight = FightManager::Instance();
  return fight ? fight->fightSpeed() : 1.0f;
}

// Back to the pool when there is one; otherwise the object goes.
void Recycle(engine::Component& self, Quillmore::PoolCache::CachePoolAsync* pool) {
  if (pool)
    pool->Despawn(self.GetTransform());
  else
    engine::Destroy(self.GetSceneObject());
}

}  // namespace

// ---- AutoDestroy ----

void AutoDestroy::InvokeAutoDestroy(float lifeTime, DestroyCallback destroyCallback) {
  lifetime = lifeTime;
  onDestroyCallback = std::move(destroyCallback);
  CallLater(kAutoRecycle, lifeTime);
}

// The callback is not called here; it waits for OnDisable, so it also runs when something other
// than the timer disables the object.
void AutoDestroy::AutoRecycle() {
  Recycle(*this, cachePool);
}

AutoDestroy::DestroyCallback AutoDestroy::Action(const engine::LuaFunction& func) {
  if (!func) return {};
  // The handle lets the callback outlive the component: once that is gone, the call does nothing.
  // The object passed in is ignored in favour of the component's own.
  return [func, self = engine::Handle<AutoDestroy>(this)](engine::SceneObject*) {
    if (func && self) func.Call(self->GetSceneObject());
  };
}

void AutoDestroy::OnEnable() {
  if (lifetime != 0) CallLater(kAutoRecycle, lifetime);
}

void AutoDestroy::OnDisable() {
  CancelCalls(kAutoRecycle);
  // The member is emptied before the call, so a callback that disables the object again cannot run
  // twice, and a pooled object does not carry it into its next use.
  if (DestroyCallback callback = std::exchange(onDestroyCallback, nullptr)) callback(GetSceneObject());
}

// ---- ParticleAutoDestroy ----

void ParticleAutoDestroy::OnStart() {
  engine::SceneObject* self = GetSceneObject();
  animator = self->GetComponent<engine::Animator>();
  ani = self->GetComponent<engine::Animation>();
  ps = self->GetComponent<engine::ParticleSystem>();
  // An animation that is not playing at start would never reach its end event and would hold the
  // object for good, so it is dropped here.
  if (ani && !ani->IsPlaying()) {
    engine::Destroy(ani.Get());
    ani = nullptr;
  }
  if (ps) CapByLevel(*ps, kCapAbove, kCaps);
}

void ParticleAutoDestroy::OnUpdate() {
  if (animator && animator->IsInState(0, "end")) {
    engine::Destroy(animator.Get());
    animator = nullptr;
  }
  if (ps && !ps->IsAlive()) {
    engine::Destroy(ps.Get());
    ps = nullptr;
  }
  // The event is added once, and only for a play-once animation. One that loops gets none, so
  // `ani` stays set and keeps the object alive.
  if (ani && !isAddEvent) {
    engine::AnimationClip* clip = ani->clip.Get();
    if (ani->wrapMode == engine::WrapMode::Once || (clip && clip->wrapMode == engine::WrapMode::Once)) {
      // The event goes on the clip, so it fires however the clip was started.
      if (clip) clip->AddEvent({clip->length, "DestroyAnimation"});
      isAddEvent = true;
    }
  }
  // Each part clears its handle when it finishes, and a part the object never had counts as
  // finished. An object with none of the three goes at its first update.
  if (!animator && !ps && !ani) engine::Destroy(GetSceneObject());
}

void ParticleAutoDestroy::DestroyAnimation() {
  if (ani) engine::Destroy(ani.Get());
  ani = nullptr;
}

// ---- ParticleParentAutoDestroy ----

void ParticleParentAutoDestroy::Cap(engine::ParticleSystem& system) const {
  CapByLevel(system, maxParticles, kCaps);
}

void ParticleParentAutoDestroy::OnStart() {
  engine::SceneObject* self = GetSceneObject();
  // An AutoDestroy found here already has its own timing, which its OnEnable restarts. The return
  // also skips the particle caps below.
  if (self->GetComponent<AutoDestroy>()) return;
  float t = 0;
  if (engine::ParticleSystem* own = self->GetComponent<engine::ParticleSystem>()) {
    if (own->startDelay + own->duration > 0) t = own->startDelay + own->duration;
    Cap(*own);
  }
  for (engine::ParticleSystem* system : self->GetComponentsInChildren<engine::ParticleSystem>()) {
    if (system->startDelay + system->duration > t)
      t = system->startDelay + system->duration + system->startLifetime;
    Cap(*system);
  }
  // Every clip of a controller counts, whether or not its state is ever entered, and t only grows:
  // clips of 1.5 and 3 seconds raise a t of 2 to 3.
  for (engine::Animator* animator : self->GetComponentsInChildren<engine::Animator>())
    if (animator->runtimeAnimatorController)
      for (const auto& clip : animator->runtimeAnimatorController->AnimationClips())
        t = std::max(t, clip.length);
  // The added component has no pool until someone sets its cachePool; without one, the timer
  // destroys the object.
  self->AddComponent<AutoDestroy>()->InvokeAutoDestroy(t == 0 ? kDefaultLifetime : t, nullptr);
}

void ParticleParentAutoDestroy::SetOnce() {
  engine::SceneObject* self = GetSceneObject();
  for (engine::ParticleSystem* system : self->GetComponentsInChildren<engine::ParticleSystem>())
    system->loop = false;
  // Both the animation and its clip are switched, matching ParticleAutoDestroy, which takes either
  // one as the sign of a play-once animation.
  for (engine::Animation* animation : self->GetComponentsInChildren<engine::Animation>()) {
    animation->wrapMode = engine::WrapMode::Once;
    if (animation->clip) animation->clip->wrapMode = engine::WrapMode::Once;
  }
}

void ParticleParentAutoDestroy::OnDisable() {
  engine::Destroy(this);
}

// ---- ParticleDieDeal ----

void ParticleDieDeal::OnCreate() {
  animator = GetSceneObject()->GetComponentInChildren<engine::Animator>();
  const std::string& name = GetSceneObject()->Name();
  // A name of 15 characters keeps its first 5, and one of exactly 10 leaves an empty base, so the
  // states become "_loop" and "_die".
  realName = name.size() >= kNameSuffixLength ? name.substr(0, name.size() - kNameSuffixLength) : name;
  endState = realName + "_die";
}

void ParticleDieDeal::OnEnable() {
  if (animator) animator->Play(realName + "_loop", 0, 0);
}

void ParticleDieDeal::PlayEnd() {
  if (!animator) {
    engine::Destroy(GetSceneObject());
    return;
  }
  animator->Play(endState, 0, 0);
  // Without a clip named like the end state the length stays 0, and only the extra second is
  // waited. A clip of 1.5 seconds with a divisor of 2 gives (1.5 + 1) / 2 = 1.25 seconds.
  float length = 0;
  if (animator->runtimeAnimatorController)
    for (const auto& clip : animator->runtimeAnimatorController->AnimationClips())
      if (clip.name == endState) length = clip.length;
  // A fight speed of 0 or less counts as the smallest positive one rather than dividing by it.
  CallLater(kAutoRecycle, (length + 1) / FightManager::SpeedDivisor());
}

void ParticleDieDeal::AutoRecycle() {
  Recycle(*this, cachePool);
}

void ParticleDieDeal::OnDisable() {
  // A timer left over from this use could otherwise recycle the object in the middle of its next
  // one.
  CancelCalls(kAutoRecycle);
}

// ---- ParticleSpeedDeal ----

void ParticleSpeedDeal::OnStart() {
  // The speed is read once, so a change during the fight does not reach effects that have already
  // started. Without a fight manager it is 1.
  const float speed = FightSpeed();
  engine::SceneObject* self = GetSceneObject();
  // The own system is among those under the object.
  for (engine::ParticleSystem* system : self->GetComponentsInChildren<engine::ParticleSystem>())
    system->simulationSpeed = speed;
  for (engine::Animator* animator : self->GetComponentsInChildren<engine::Animator>())
    animator->speed = speed;
}

void ParticleSpeedDeal::OnDisable() {
  engine::Destroy(this);
}

// ---- ParticlesSize ----

void ParticlesSize::OnCreate() {
  particles.clear();
  for (engine::ParticleSystem* system :
       GetSceneObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
    particles.emplace_back(system);
  particlesLength = static_cast<std::int32_t>(particles.size());
  if (particlesLength == 0) return;
  InitParticlySystem();
  if (curScale != 1) ScaleParticleSystem(curScale);
}

// Records the base that every later scaling multiplies. Run again after a scaling, it would take
// the scaled values as the new base. A dead entry keeps placeholder values, so the indices still
// match `particles`.
void ParticlesSize::InitParticlySystem() {
  const std::size_t n = particles.size();
  oldTransScales.assign(n, engine::Vector3::One);
  OldStartSize.assign(n, 0);
  OldStartSpeed.assign(n, 0);
  OldgravityModifier.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    engine::ParticleSystem* system = particles[i].Get();
    if (!system) continue;
    oldTransScales[i] = system->GetTransform()->LocalScale();
    OldStartSize[i] = system->startSize;
    OldStartSpeed[i] = system->startSpeed;
    OldgravityModifier[i] = system->gravityModifier;
  }
}

// Multiplying the recorded values keeps repeated calls from adding up: a start size of 2 scaled by
// 1.5 gives 3, and a later 0.5 gives 1, not 1.5.
void ParticlesSize::ScaleParticleSystem(float scale) {
  const std::size_t n = std::min(particles.size(), OldStartSize.size());
  for (std::size_t i = 0; i < n; ++i) {
    engine::ParticleSystem* system = particles[i].Get();
    if (!system) continue;
    if (scaleType != 1) {
      system->startSize = OldStartSize[i] * scale;
      system->startSpeed = OldStartSpeed[i] * scale;
      system->gravityModifier = OldgravityModifier[i] * scale;
    } else {
      system->GetTransform()->SetLocalScale(oldTransScales[i] * scale);
    }
  }
}

// ---- ParticleQualityControl ----

void ParticleQualityControl::OnEnable() {
  qualityCallback_ = QualityManager::OnQualityChanged(
      [self = engine::Handle<ParticleQualityControl>(this)](std::int32_t quality) {
        if (self) self->OnQualityChanged(quality);
      });
  QualityManager::Instance()->AddQualityChangeDelegate(qualityCallback_);
  // A change made while the component was disabled went unheard, so the current level is applied
  // at once.
  OnQualityChanged(QualityManager::currentQuality());
}

void ParticleQualityControl::OnDisable() {
  if (qualityCallback_)
    QualityManager::Instance()->RemoveQualityChangeDelegate(std::exchange(qualityCallback_, nullptr));
}

void ParticleQualityControl::OnQualityChanged(std::int32_t quality) {
  if (quality < 0 || quality > 2) return;
  const auto show = [](const std::vector<engine::Handle<engine::Renderer>>& list, bool active) {
    for (const auto& renderer : list)
      if (renderer) renderer->GetSceneObject()->SetActive(active);
  };
  // The order matters for a renderer in both lists: at level 1 the first call hides its object and
  // the second shows it again.
  show(BeautifulRenderer, quality == 2);
  show(SimpleRenderer, quality >= 1);
}
