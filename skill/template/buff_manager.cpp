/*
 * Attaches pooled effects to a unit and takes them off again. AddBuff queues a carrier load and
 * records the id; OnUpdate drives the queue, and OnCarrierLoaded spawns the carrier, whose
 * BuffScript puts the effect on the unit and returns the carrier to the pool. `buff_ids` says
 * which buffs are wanted and `buffs` which loads have been answered, so the two differ while a
 * load is pending. RemoveBuff and Recycle clear both and give the effects back through TakeOff.
 */
#include "skill/template/buff_manager.h"

#include <algorithm>

#include "core/facade.h"
#include "core/sound_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/math/quaternion.h"
#include "fight/scene_entity.h"
#include "skill/skill_effect_cache.h"
#include "skill/template/skill_base.h"

namespace {

Quillmore::PoolCache::CachePoolAsync& Pool() {
  return SkillEffectCache::SkillEffectPool();
}

}  // namespace

// ---- BuffManager ----

void BuffManager::OnCreate() {
  buffLoader = std::make_unique<Quillmore::Resources::AssetLoader>(this, &Pool());
  lastStatusEff = 0;
}

void BuffManager::OnUpdate() {
  if (buffLoader) buffLoader->Update();
}

void BuffManager::AddBuff(int buff_id, int buffEffId) {
  if (buffs.contains(buff_id)) return;
  if (buffEffId > 0 && buffLoader) {
    // A handle instead of `this`, because the load may complete after the component is gone.
    engine::Handle<BuffManager> self(this);
    buffLoader->LoadAsset({kCarrierFolder + std::to_string(buffEffId), 1,
                           [self, buff_id](Quillmore::Resources::ALoadOperation* load) {
                             if (BuffManager* manager = self.Get()) manager->OnCarrierLoaded(buff_id, load);
                           }});
  }
  // Recorded even when no load was queued, so HasBuff also answers true for a buff without an
  // effect.
  buff_ids.push_back(buff_id);
}

void BuffManager::OnCarrierLoaded(int buff_id, Quillmore::Resources::ALoadOperation* load) {
  engine::SceneObject* carrierTemplate = load ? load->GetAsset<engine::SceneObject>() : nullptr;
  if (!carrierTemplate) {
    engine::Log::Error("Buff load error!{}, {}", load ? load->assetPath : std::string(),
                       GetSceneObject()->Name());
    return;
  }
  // RemoveBuff does not cancel a pending load; it just forgets the id, and the late carrier is
  // turned away here before anything is spawned.
  if (!HasBuff(buff_id)) {
    engine::Log::Info("Buff {} has been removed!", buff_id);
    return;
  }
  engine::Transform* carrier = Pool().Spawn(carrierTemplate, nullptr);
  if (!carrier || buffs.contains(buff_id)) return;
  auto* script = carrier->GetSceneObject()->GetComponent<BuffScript>();
  if (!script) {
    // A carrier without its script could attach nothing; it goes back rather than hang in the scene.
    engine::Log::Error("the buff carrier '{}' has no BuffScript", carrierTemplate->Name());
    Pool().Despawn(carrier);
    // The empty entry still counts as attached, so AddBuff does not load this carrier again until
    // RemoveBuff or Recycle drops the entry.
    buffs[buff_id] = nullptr;
    return;
  }
  buffs[buff_id] = script->StartBuff(GetSceneObject(), false);
}

void BuffManager::RemoveBuff(int buff_id) {
  if (auto it = buffs.find(buff_id); it != buffs.end()) {
    if (engine::SceneObject* effect = it->second.Get()) TakeOff(effect);
    buffs.erase(it);
  }
  // Takes out one occurrence: after two recorded requests for an id, HasBuff stays true until the
  // second removal.
  if (auto it = std::find(buff_ids.begin(), buff_ids.end(), buff_id); it != buff_ids.end())
    buff_ids.erase(it);
}

bool BuffManager::HasBuff(int buffId) const {
  return std::find(buff_ids.begin(), buff_ids.end(), buffId) != buff_ids.end();
}

void BuffManager::Recycle() {
  // An id asked for twice names one effect: it goes back once (a second despawn would destroy it).
  for (int id : buff_ids) {
    auto it = buffs.find(id);
    if (it == buffs.end()) continue;
    if (engine::SceneObject* effect = it->second.Get()) TakeOff(effect);
    buffs.erase(it);
  }
  buff_ids.clear();
  buffs.clear();
  lastStatusEff = 0;
  if (buffLoader) buffLoader->Clear();
}

void BuffManager::TakeOff(engine::SceneObject* effect) {
  engine::Transform* t = effect->GetTransform();
  // Detached first, so that the effect no longer follows the unit or goes down with it.
  t->SetParent(nullptr, true);
  t->SetPosition(kParking);
  Pool().Despawn(t);
}

ChildNameCache& BuffManager::childrenCacher() {
  // Created on first use and never deleted, so it stays valid until the process ends. The
  // initializer runs once, which also adds the reset listener just once.
  static auto* cache = [] {
    auto* made = new ChildNameCache();
    engine::Engine::AddResetListener([] { ClearCache(); });
    return made;
  }();
  return *cache;
}

engine::Transform* BuffManager::Find(engine::Transform* parent, std::string_view childname) {
  return childrenCacher().Find(parent, childname);
}

void BuffManager::ClearCache() {
  childrenCacher().Clear();
}

// ---- BuffScript ----

engine::SceneObject* BuffScript::StartBuff(engine::SceneObject* target, bool playSound) {
  if (!target) return nullptr;
  const SceneEntity* unit = target->GetComponent<SceneEntity>();
  engine::Transform* host = unit ? unit->GetTransform() : target->GetTransform();
  engine::SceneObject* prototype = SkillBase::TemplateOf(particleGo.Get());
  if (prototype) {
    // A prototype named "Burn" is looked for as "Burn(Clone)" among the host's direct children.
    // The check relies on spawned objects bearing that suffix; under another name, a second effect
    // would be attached.
    const std::string attached = prototype->Name() + "(Clone)";
    for (engine::Transform* child : host->Children()) {
      if (child->GetSceneObject()->Name() != attached) continue;
      Pool().Despawn(GetTransform());
      return child->GetSceneObject();
    }
  }
  engine::Transform* effect = prototype ? Pool().Spawn(prototype, host) : nullptr;
  if (!effect) {
    Pool().Despawn(GetTransform());
    return nullptr;
  }
  // A reused effect may still have the kParking position that TakeOff gave it, so its placement
  // under the host is set anew.
  effect->SetLocalPosition(engine::Vector3::Zero);
  effect->SetLocalScale(engine::Vector3::One);
  effect->SetLocalRotation(engine::Quaternion::Identity);
  if (playSound) {
    auto* sounds = Brimwick::AppFacade::Instance().GetManager<Brimwick::SoundManager>();
    if (sounds && sounds->CanPlaySoundEffect(Brimwick::SoundType::SKILL)) AddSound(effect->GetSceneObject());
  }
  // Comes after AddSound, which reads this script's own fields; from here on just the local
  // `effect` is used.
  Pool().Despawn(GetTransform());
  return effect->GetSceneObject();
}

void BuffScript::AddSound(engine::SceneObject* mount) {
  if (!mount) return;
  // Reusing an existing source keeps a pooled effect from gaining another one each time it is
  // attached.
  auto* source = mount->GetOrAddComponent<engine::AudioSource>();
  source->SetClip(sound);
  source->playOnAwake = false;
  source->loop = loop;
  source->bypassEffects = true;
  source->Play(soundDelay);
}

// ---- BuffBingDeal ----

void BuffBingDeal::OnCreate() {
  engine::MeshFilter* own = mesh.Get();
  if (!own) return;
  for (engine::SceneObject* o = GetSceneObject(); o; o = o->ParentObject()) {
    for (engine::MeshFilter* filter : o->GetComponents<engine::MeshFilter>()) {
      // The search starts at this object, so it can meet the effect's own filter, which would
      // merely be handed its own mesh.
      if (filter == own) continue;
      own->sharedMesh = filter->sharedMesh;
      return;
    }
  }
}
