#pragma once
// Buff effects: lasting effects on a fight unit, keyed by the buff's id. BuffManager sits on the unit's
// scene object, loads a buff's carrier template "Prefab/Skill/buff/{effect id}" through its queue of loads,
// attaches the carrier's effect to the unit and takes it off again; BuffScript, on each carrier template,
// names the effect and its sound; BuffBingDeal hands a mesh of the unit to an effect that copies it. Every
// effect comes from and goes back to the skill-effect pool. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/render/renderer.h"
#include "resources/asset_loader.h"
#include "skill/template/child_name_cache.h"

class BuffManager : public engine::Component {
  ZR5_TYPE(BuffManager, engine::Component, "BuffManager")

 public:
  static constexpr const char* kCarrierFolder = "Prefab/Skill/buff/";
  // Where an effect is put before it goes back to the pool.
  static constexpr engine::Vector3 kParking{50000, 50000, 50000};

  static void Describe(engine::TypeBuilder<BuffManager>& t) {
    t.Method("AddBuff", &BuffManager::AddBuff)
        .Method("RemoveBuff", &BuffManager::RemoveBuff)
        .Method("HasBuff", &BuffManager::HasBuff)
        .Method("Recycle", &BuffManager::Recycle);
  }

  // Unless the buff is attached already: queues the load of its carrier (an effect id of 0 or less loads
  // nothing) and records the id; an id asked for twice is recorded twice.
  void AddBuff(int buff_id, int buffEffId);
  // Takes the buff's effect off (back to the pool) and forgets the id once.
  void RemoveBuff(int buff_id);
  bool HasBuff(int buffId) const;
  // Takes every effect off and forgets everything, the queued loads included.
  void Recycle();

  // The cached name search of the template parts, with a cache of its own (bounded alike).
  static engine::Transform* Find(engine::Transform* parent, std::string_view childname);
  static void ClearCache();
  static ChildNameCache& childrenCacher();

  // The queue of carrier loads, through the skill-effect pool; made when the component is created.
  std::unique_ptr<Quillmore::Resources::AssetLoader> buffLoader;
  // Buff id -> the attached effect (none when attaching failed).
  std::map<int, engine::Handle<engine::SceneObject>> buffs;
  // The ids asked for, in order.
  std::vector<int> buff_ids;
  int lastStatusEff = 0;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  // The carrier of `buff_id` has loaded (or failed to).
  void OnCarrierLoaded(int buff_id, Quillmore::Resources::ALoadOperation* load);
  // Detaches the effect, parks it and gives it back to the pool.
  static void TakeOff(engine::SceneObject* effect);
};

// The component of a buff's carrier template: the effect it attaches to the unit and the sound with it.
class BuffScript : public engine::Component {
  ZR5_TYPE(BuffScript, engine::Component, "BuffScript")

 public:
  static void Describe(engine::TypeBuilder<BuffScript>& t) {
    t.Field("particleGo", &BuffScript::particleGo)
        .Field("mount", &BuffScript::mount)
        .Field("sound", &BuffScript::sound)
        .Field("soundDelay", &BuffScript::soundDelay)
        .Field("volume", &BuffScript::volume)
        .Field("loop", &BuffScript::loop)
        .Field("needPool", &BuffScript::needPool);
  }

  // Attaches the effect to the target's unit (or to the target itself) and gives this carrier back to the
  // pool; the effect object, or none. An effect of this kind already hanging directly under the unit is
  // answered instead of a new one.
  engine::SceneObject* StartBuff(engine::SceneObject* target, bool playSound);
  // Plays `sound` on an audio source of `mount` (added when missing) after soundDelay seconds.
  void AddSound(engine::SceneObject* mount);

  // The effect template (an object template's prototype, or a bundle's template entry).
  engine::Handle<engine::Object> particleGo;
  // Stored; the effect goes on the unit's root.
  std::string mount;
  std::shared_ptr<engine::AudioClip> sound;
  float soundDelay = 0;
  // Stored; the sound path does not apply it.
  float volume = 1;
  bool loop = false;
  // Stored, not used.
  bool needPool = false;
};

// Hands an effect that copies the unit's mesh the shared mesh of the nearest mesh filter on its own object
// or its ancestors, when it is created.
class BuffBingDeal : public engine::Component {
  ZR5_TYPE(BuffBingDeal, engine::Component, "BuffBingDeal")

 public:
  static void Describe(engine::TypeBuilder<BuffBingDeal>& t) { t.Field("mesh", &BuffBingDeal::mesh); }

  // A mesh filter inside the effect.
  engine::Handle<engine::MeshFilter> mesh;

 protected:
  void OnCreate() override;
};
