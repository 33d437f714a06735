/*
 * Keeps lists of effect components in a manager and switches their renderers or objects by
 * distance. Components register at start and unregister when destroyed, so a disabled one stays
 * listed. UpdateLiveness picks a row of distances by frame rate and sets the renderer groups of
 * each control, while UpdateScene passes the point on to each scene effect, which tests its own
 * objects. The lists hold handles, so an entry that has died is skipped and later swept out.
 */
#include "view/effects/particle_lod.h"

#include <algorithm>

#include "engine/anim/particle_system.h"
#include "engine/core/transform.h"

namespace {

// Live entries only: a destroyed entry drops out at the next change.
template <typename T>
void Remove(std::vector<engine::Handle<T>>& list, T* item) {
  // A null item removes just the dead entries, and an item listed twice loses both entries.
  std::erase_if(list, [item](const engine::Handle<T>& h) { return !h || h.Get() == item; });
}

template <typename T>
void Add(std::vector<engine::Handle<T>>& list, T* item) {
  // Nothing checks for duplicates, so a component has to be added once; OnStart does that.
  std::erase_if(list, [](const engine::Handle<T>& h) { return !h; });
  if (item) list.emplace_back(item);
}

// The manager, made on first use; none once it has been destroyed in this run.
ParticleActiveManager* Manager() {
  return ParticleActiveManager::Instance();
}

// The manager a component registered with, while it lives.
ParticleActiveManager* Registered(const engine::Handle<engine::Component>& h) {
  return dynamic_cast<ParticleActiveManager*>(h.Get());
}

}  // namespace

// ---- ParticleControl ----

void ParticleControl::EnabeRenders(bool hEnable, bool mEnable, bool lEnable) {
  const auto apply = [](std::vector<engine::Handle<engine::Renderer>>& list, bool enable) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (engine::Renderer* renderer = it->Get(); renderer && renderer->IsEnabled() != enable)
        renderer->SetEnabled(enable);
  };
  apply(detailParticles, hEnable);
  apply(midParticles, mEnable);
  apply(mainParticles, lEnable);
}

void ParticleControl::UpdateParticles(ParticleActive pa) {
  switch (pa) {
    case ParticleActive::MainActive:
      EnabeRenders(false, false, true);
      break;
    case ParticleActive::MidActive:
      EnabeRenders(false, true, true);
      break;
    case ParticleActive::DetailActive:
      EnabeRenders(true, true, true);
      break;
    default:
      EnabeRenders(false, false, false);
      break;
  }
}

float ParticleControl::GetDistance(const engine::Vector3& center) const {
  return engine::Vector3::Distance(GetTransform()->Position(), center);
}

void ParticleControl::OnStart() {
  // Without a manager the control stays unregistered, and manager_ stays empty, which makes
  // OnDestroy do nothing.
  if (ParticleActiveManager* manager = Manager()) {
    manager->addParticleControl(this);
    manager_ = manager;
  }
}

void ParticleControl::OnDestroy() {
  // Going through the stored handle, not Manager(), keeps a component that is being destroyed from
  // making a new manager.
  if (ParticleActiveManager* manager = Registered(manager_)) manager->removeParticleControl(this);
}

// ---- SceneEffectScript ----

void SceneEffectScript::OnCreate() {
  effectArr.clear();
  // The list is taken once, so particle systems added under the object later are not switched.
  for (engine::ParticleSystem* system :
       GetSceneObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
    effectArr.emplace_back(system->GetSceneObject());
}

void SceneEffectScript::OnStart() {
  if (ParticleActiveManager* manager = Manager()) {
    manager->addSceneEffect(this);
    manager_ = manager;
  }
}

void SceneEffectScript::OnDestroy() {
  if (ParticleActiveManager* manager = Registered(manager_)) manager->removeSceneEffect(this);
}

void SceneEffectScript::UpdateParticles(const engine::Vector3& selfPos) {
  for (auto it = effectArr.rbegin(); it != effectArr.rend(); ++it) {
    engine::SceneObject* effect = it->Get();
    if (!effect) continue;
    const engine::Vector3 p = effect->GetTransform()->Position();
    const float dx = p.x - selfPos.x;
    const float dz = p.z - selfPos.z;
    // Comparing squares spares the root: offsets of 24 and 32 give 576 + 1024 = 1600, which at the
    // default radius still counts as within.
    const float d2 = dx * dx + dz * dz;
    if (effect->ActiveInHierarchy() && d2 > DISTANCE_SQR)
      effect->SetActive(false);
    else if (!effect->ActiveInHierarchy() && d2 <= DISTANCE_SQR)
      effect->SetActive(true);
  }
}

// ---- ParticleActiveManager ----

const ParticleActiveManager::activeRate& ParticleActiveManager::getRate(std::int32_t fps) const {
  // The comparisons are strict, so 41 fps takes rate0 but 40 takes rate1. Everything from 20 down
  // falls to rate3, whose own fps value is not read.
  if (fps > rate0.fps) return rate0;
  if (fps > rate1.fps) return rate1;
  if (fps > rate2.fps) return rate2;
  return rate3;
}

void ParticleActiveManager::UpdateLiveness(std::int32_t fps, const engine::Vector3& center) {
  const activeRate rate = getRate(fps);
  // A snapshot: a control's renderers may not change the list, but a handle may die on the way.
  const std::vector<engine::Handle<ParticleControl>> controls = particleActorArr;
  for (const auto& handle : controls) {
    ParticleControl* control = handle.Get();
    if (!control) continue;
    // The tests run from the nearest limit outwards, so each row needs dis2 < dis1 < dis0. At 35
    // fps rate1 applies with 40, 10 and 5: a control 7 away shows mid and main, one 20 away main
    // only, and one at exactly 40 nothing.
    const float d = control->GetDistance(center);
    if (d < rate.dis2)
      control->EnabeRenders(true, true, true);
    else if (d < rate.dis1)
      control->EnabeRenders(false, true, true);
    else if (d < rate.dis0)
      control->EnabeRenders(false, false, true);
    else
      control->EnabeRenders(false, false, false);
  }
}

void ParticleActiveManager::UpdateScene(const engine::Vector3& selfPos) {
  const std::vector<engine::Handle<SceneEffectScript>> scenes = particleSceneArr;
  for (const auto& handle : scenes)
    if (SceneEffectScript* scene = handle.Get()) scene->UpdateParticles(selfPos);
}

void ParticleActiveManager::addParticleControl(ParticleControl* control) {
  Add(particleActorArr, control);
}
void ParticleActiveManager::removeParticleControl(ParticleControl* control) {
  Remove(particleActorArr, control);
}
void ParticleActiveManager::addSceneEffect(SceneEffectScript* effect) {
  Add(particleSceneArr, effect);
}
void ParticleActiveManager::removeSceneEffect(SceneEffectScript* effect) {
  Remove(particleSceneArr, effect);
}

// Controls hidden by the last update are shown again, so that switching the manager off does not
// leave them dark. Objects switched by scene effects stay as they are.
void ParticleActiveManager::OnDisable() {
  const std::vector<engine::Handle<ParticleControl>> controls = particleActorArr;
  for (const auto& handle : controls)
    if (ParticleControl* control = handle.Get()) control->EnabeRenders(true, true, true);
}

void SetParticleActiveMgrEnable(bool enable) {
  if (ParticleActiveManager* manager = ParticleActiveManager::Instance()) manager->SetEnabled(enable);
}
