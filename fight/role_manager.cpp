/*
 * Creates the units and scenes of a fight from loaded prefabs and takes them away again. The Add
 * functions start routines that wait for the entity prefab, instantiate it, enter the unit in a
 * registry under its id and then ask for its model, whose arrival sets up the skills. Handlers on
 * the registry keep one list per kind of unit and tell the scripts of arrivals and departures.
 * Registry, lists and scenes are shared by the whole run and start afresh at an engine reset. Init
 * has to come first, because the routines end silently without the cache's pool.
 */
#include "fight/role_manager.h"

#include <fmt/format.h>

#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/log/log.h"
#include "fight/scene_component.h"
#include "fight/scene_entity.h"
#include "foundation/config/app_const.h"
#include "foundation/paths/util.h"
#include "foundation/scene/engine_tools.h"
#include "resources/asset_bundle_manager.h"
#include "resources/load_containers.h"
#include "resources/pool_cache/lua_cache_pool.h"
#include "resources/resource_manager.h"
#include "skill/skill_effect_cache.h"
#include "ui/panels/panel_manager.h"

void RoleManager::CreateAudioListener() {
  engine::SceneObject* holder = engine::SceneObject::Create("AudioListener");
  audioListener = holder->AddComponent<engine::AudioListener>();
  // Without a parent and kept across loads, the listener does not go away with any scene.
  holder->GetTransform()->SetParent(nullptr);
  engine::KeepAcrossLoads(holder);
}

void RoleManager::Init() {
  // A second call replaces the cache and destroys the earlier one.
  Cache = std::make_unique<Quillmore::RoleEntity::CharacterCache>();
  Cache->OnInit();
}

engine::SceneObject* RoleManager::LoadCachePrefabBundle(std::string_view path) {
  return SkillEffectCache::LoadCachePrefabBundle(path);
}

engine::SceneObject* RoleManager::CreateEffect(std::string_view path, engine::Transform* parent) {
  return SkillEffectCache::CreateEffect(path, parent);
}

void RoleManager::RecycleEffect(engine::SceneObject* effGo) {
  SkillEffectCache::RecycleEffect(effGo);
}

void RoleManager::AsyncLoadOneHeroAllEffect(const std::vector<std::string>& pathList) {
  // The returned objects are dropped; an empty list does nothing.
  for (const std::string& path : pathList) LoadCachePrefabBundle(path);
}

namespace {
// Built at first use, so the hook can be set at any point of start-up without depending on the
// order in which statics are initialised.
std::function<void()>& EffectPoolClear() {
  static std::function<void()> clear;
  return clear;
}
}  // namespace

// A later hook replaces the earlier one, and an empty function removes it.
void RoleManager::SetEffectPoolClear(std::function<void()> clear) {
  EffectPoolClear() = std::move(clear);
}

// The units are handed back before the effect and Lua caches are destroyed, and the scripts are
// told last, when everything here has been emptied. A manager that does not exist is passed over.
void RoleManager::ChangeSceneClear() {
  if (auto* sound = Brimwick::AppFacade::Instance().GetManager<Brimwick::SoundManager>()) sound->Clear();
  Clear();
  if (Brimwick::PanelManager* panels = Brimwick::PanelManager::Instance()) panels->Clear();
  if (const std::function<void()>& clear = EffectPoolClear()) clear();
  SkillEffectCache::cache()->Destroy();
  LuaCachePool::cache()->Destroy();
  if (!Brimwick::AppConst::AssetBundleMode) Brimwick::Util::ClearMemory();
  Brimwick::Util::CallMethod("Game", "ChangeSceneClear");
}

namespace {
// Declared ahead because the reset listener below needs it.
std::unique_ptr<RoleManager::Registry> MakeRegistry();

// Run-wide state of the fight starts afresh at an engine reset (a new run in the same process): the
// registry and lists of the units, which are gone, without telling the scripts.
std::unique_ptr<RoleManager::Registry>& RegistrySlot() {
  // The listener is added inside the initialiser and so exactly once. It calls RegistrySlot
  // itself, which works because it runs at a later reset and not while the static is still being
  // built.
  static std::unique_ptr<RoleManager::Registry> registry = [] {
    engine::Engine::AddResetListener([] {
      // The old registry is dropped whole instead of unit by unit, so no removal handler empties
      // the lists; that is done by hand here.
      RegistrySlot() = MakeRegistry();
      RoleManager::fighters.clear();
      RoleManager::shouHuList.clear();
      RoleManager::shenShouList.clear();
      RoleManager::sceneList.clear();
    });
    return MakeRegistry();
  }();
  return registry;
}
}  // namespace

// Do not keep the reference across an engine reset, which destroys the registry it points to.
RoleManager::Registry& RoleManager::sceneEntities() {
  return *RegistrySlot();
}

namespace {
// The registry with its two handlers attached.
std::unique_ptr<RoleManager::Registry> MakeRegistry() {
  using EntityType = RoleManager::EntityType;
  using Registry = RoleManager::Registry;
  {
    auto made = std::make_unique<Registry>();
    made->ItemAdd.Add([](const Registry&, const Quillmore::EventArgs<Registry::Pair>& e) {
      SceneEntity* unit = e.Data.second.Get();
      if (!unit) return;
      // The kind decides list and script call, so `entityType` must be set before a unit is
      // entered in the registry.
      switch (unit->entityType) {
        case EntityType::EntityType_ShenShou:
          // Listed before the script call, so that a script looking at the list already finds the
          // unit.
          RoleManager::shenShouList.emplace_back(unit);
          Brimwick::Util::CallMethod("FightData", "AddShenShou", unit);
          break;
        case EntityType::EntityType_ShouHu:
          RoleManager::shouHuList.emplace_back(unit);
          Brimwick::Util::CallMethod("FightData", "AddShouHu", unit);
          break;
        case EntityType::EntityType_Fighter:
          RoleManager::fighters.emplace_back(unit);
          Brimwick::Util::CallMethod("FightData", "AddFighter", unit);
          break;
        default:
          break;
      }
    });
    made->ItemRemove.Add([](const Registry&, const Quillmore::EventArgs<Registry::Pair>& e) {
      SceneEntity* unit = e.Data.second.Get();
      // Also sweeps out dead handles, so a list loses stale entries whenever one of its units is
      // dropped. The capture by reference is good only while the handler runs.
      auto drop = [&e](std::vector<engine::Handle<SceneEntity>>& list) {
        std::erase_if(list, [&e](const auto& h) { return h == e.Data.second || !h; });
      };
      // A unit already destroyed is still dropped from every list; the fighter call needs only its id.
      const EntityType kind = unit ? unit->entityType : EntityType::EntityType_Fighter;
      switch (kind) {
        case EntityType::EntityType_ShenShou:
          drop(RoleManager::shenShouList);
          Brimwick::Util::CallMethod("FightData", "DeleteShenShou", unit);
          break;
        case EntityType::EntityType_ShouHu:
          drop(RoleManager::shouHuList);
          Brimwick::Util::CallMethod("FightData", "DeleteShouHu", unit);
          break;
        case EntityType::EntityType_Fighter:
          drop(RoleManager::fighters);
          // Passes the id from the entry and not the unit, which may be null here.
          Brimwick::Util::CallMethod("FightData", "DeleteFighter", e.Data.first);
          break;
        default:
          break;
      }
    });
    return made;
  }
}
}  // namespace

// Null for an unknown id and also for a unit that was destroyed while still registered.
SceneEntity* RoleManager::GetSceneEntityById(int id) {
  engine::Handle<SceneEntity> unit;
  return sceneEntities().TryGetValue(id, unit) ? unit.Get() : nullptr;
}

// Returns before the unit is sure to exist: it is registered only once the prefab has loaded, so a
// lookup of the id straight afterwards may find nothing or an earlier unit.
void RoleManager::AddFighter(int id, std::string resNo, int camp, engine::Vector3 pos,
                             engine::Vector3 rotation, engine::Vector3 modelScale) {
  StartRoutine(
      AddUnitRoutine(id, std::move(resNo), camp, EntityType::EntityType_Fighter, pos, rotation, modelScale));
}

// The empty position is not used; the routine places this kind at the centre of its camp.
void RoleManager::AddShouHu(int id, std::string resNo, int camp, engine::Vector3 rotation,
                            engine::Vector3 scale) {
  StartRoutine(
      AddUnitRoutine(id, std::move(resNo), camp, EntityType::EntityType_ShouHu, {}, rotation, scale));
}

void RoleManager::AddShenShou(int id, std::string resNo, int camp, engine::Vector3 rotation,
                              engine::Vector3 scale) {
  StartRoutine(
      AddUnitRoutine(id, std::move(resNo), camp, EntityType::EntityType_ShenShou, {}, rotation, scale));
}

// Arguments are taken by value because the routine goes on after its caller has returned. It
// registers the unit first and finishes it in the model callback.
engine::Routine RoleManager::AddUnitRoutine(int id, std::string resNo, int camp, EntityType kind,
                                            engine::Vector3 pos, engine::Vector3 rotation,
                                            engine::Vector3 scale) {
  Quillmore::PoolCache::CachePoolAsync* pool = Cache ? Cache->NormalPool() : nullptr;
  if (!pool) co_return;
  std::shared_ptr<Quillmore::Resources::ALoadOperation> op =
      Quillmore::Resources::ResourceManager::LoadCacheBundleAsync(pool, kEntityPrefab, ".prefab");
  // What follows may run in a later frame, when the registry has changed in the meantime.
  co_await Quillmore::Resources::Await(op);
  engine::SceneObject* prefab = op->GetAsset<engine::SceneObject>();
  if (!prefab) {
    engine::Log::Error("Role load error!{0}, {1}", kEntityPrefab, op->assetPath);
    co_return;
  }
  // Done after the wait and not before it: two overlapping calls for id 7 thus leave one unit, the
  // one whose routine resumes last, and a failed load leaves the earlier unit in place.
  DeleteEntity(id);
  engine::SceneObject* instance = engine::Instantiate(*prefab);
  SceneEntity* unit = instance->GetComponent<SceneEntity>();
  if (!unit) {
    engine::Log::Error("Role load error!{0}, {1}", kEntityPrefab, op->assetPath);
    engine::Destroy(instance);
    co_return;
  }
  engine::Transform* t = instance->GetTransform();
  const bool fighter = kind == EntityType::EntityType_Fighter;
  std::string path;
  if (fighter) {
    instance->SetName(fmt::format("Player_{0}", id));
    t->SetLocalPosition(pos);
    t->SetLocalScale(engine::Vector3::One);
    path = fmt::format("RoleModels/Char/{0}", resNo);
  } else {
    const bool guard = kind == EntityType::EntityType_ShouHu;
    instance->SetName(fmt::format("{0}_{1}", guard ? "shouhu" : "shenshou", id));
    const SceneComponent* scene = SceneComponent::Current();
    // Camp 1 takes the first centre and any other value the second, so camp 0 or 3 also gives 2.
    // Without a scene or a centre the unit stands at zero.
    const engine::Transform* centre = scene ? scene->GetCampCenterTransform(camp == 1 ? 1 : 2) : nullptr;
    t->SetLocalPosition(centre ? centre->Position() : engine::Vector3::Zero);
    t->SetLocalScale(scale);
    path = fmt::format("RoleModels/{0}/{1}", guard ? "shouhu" : "shenshou", resNo);
  }
  t->SetLocalEulerAngles(rotation);
  // These fields are filled before the unit is registered, because the handler reads `entityType`
  // and passes the unit on to scripts.
  unit->id = id;
  if (fighter) unit->charData->shape = resNo;
  unit->charData->camp = camp;
  unit->entityType = kind;
  engine::Handle<SceneEntity> handle(unit);
  // Registered first: the scripts hear of the unit before its model exists, also when the model comes
  // from the pool in this same step.
  sceneEntities().Set(id, handle);
  // The scale is applied once: a fighter's instance stays at one and its model takes it, while for
  // the other kinds the instance has it already and the model stays at one. With 1.5 either kind
  // ends up 1.5 times as large, not 2.25.
  const engine::Vector3 modelScale = fighter ? scale : engine::Vector3::One;
  // The callback holds a handle and no pointer, since the unit may be deleted before its model
  // arrives; it then does nothing.
  unit->InitCharRes(path, [handle, fighter, modelScale](CharacterEntity* holder) {
    SceneEntity* u = handle.Get();
    if (!u || !holder || !holder->MeshRoot()) return;
    EngineTools::SetLayer(holder->GetSceneObject(), u->GetSceneObject()->Layer());
    engine::Transform* root = holder->MeshRoot();
    u->model = root->GetSceneObject();
    u->model->SetActive(true);
    root->SetLocalScale(modelScale);
    // The skill component needs the model's root, so it is made here and not when the unit is
    // registered.
    u->skillCom = std::make_unique<SkillComponent>(u);
    u->skillCom->Init(root);
    if (!fighter) return;
    u->skillCom->OnIdle();
    Brimwick::Util::CallMethod("FightLogic", "AddFighterEntity", u);
    // The script may have deleted the unit, which would leave `u` dangling, so the handle is asked
    // again before each further use.
    if (!handle) return;
    u->LoadHeadCall();
    if (handle) u->LoadFightPopCvCall();
  });
}

// `unit` must be alive. It is cleared before it goes to the pool, or is destroyed when there is
// none. The registry is left alone, so each caller sees to the entry itself.
void RoleManager::HandBack(SceneEntity* unit) {
  unit->Clear();
  if (Cache && Cache->NormalPool())
    Cache->NormalPool()->Despawn(unit->GetTransform());
  else
    engine::Destroy(unit->GetSceneObject());
}

void RoleManager::DeleteEntity(int id) {
  engine::Handle<SceneEntity> unit;
  if (!sceneEntities().TryGetValue(id, unit)) return;
  // Removed while the unit still lives, so the handler can read its kind and pass it to the
  // scripts. The local handle outlasts the entry and shows whether the unit is still there to be
  // handed back.
  sceneEntities().Remove(id);
  if (unit) HandBack(unit.Get());
}

void RoleManager::Clear() {
  // Works on a copy, because handing a unit back may change the registry in the middle of the
  // walk. Each handle is checked in turn, as one unit may go along with another.
  std::vector<engine::Handle<SceneEntity>> snapshot;
  for (const auto& unit : sceneEntities().Values()) snapshot.push_back(unit);
  for (const auto& unit : snapshot)
    if (unit) HandBack(unit.Get());
  fighters.clear();
  shouHuList.clear();
  sceneEntities().Clear();
  shenShouList.clear();
}

// `action` runs only after the scene has been instantiated and entered; on a failed load it is not
// called.
void RoleManager::LoadFightScene(int funcNo, std::string resNo, std::function<void()> action) {
  StartRoutine(LoadSceneRoutine(funcNo, std::move(resNo), std::move(action)));
}

engine::Routine RoleManager::LoadSceneRoutine(int funcNo, std::string resNo, std::function<void()> action) {
  Quillmore::PoolCache::CachePoolAsync* pool = Cache ? Cache->NormalPool() : nullptr;
  if (!pool) co_return;
  const std::string path = fmt::format("Prefab/Scene/{0}", resNo);
  std::shared_ptr<Quillmore::Resources::ALoadOperation> op =
      Quillmore::Resources::ResourceManager::LoadCacheBundleAsync(pool, path, ".prefab");
  co_await Quillmore::Resources::Await(op);
  engine::SceneObject* prefab = op->GetAsset<engine::SceneObject>();
  if (!prefab) {
    engine::Log::Error("Role load error!{0}, {1}", path, op->assetPath);
    co_return;
  }
  // An earlier instance of the number is closed first: once its entry is replaced nothing could close it.
  CloseFight(funcNo);
  // Number 3 with resource "1001" gives an instance named "1001_3", found again later by the 3
  // alone.
  engine::SceneObject* instance = engine::Instantiate(*prefab);
  instance->SetName(fmt::format("{0}_{1}", resNo, funcNo));
  sceneList[funcNo] = instance;
  if (action) action();
}

void RoleManager::CloseFight(int funcNo) {
  auto it = sceneList.find(funcNo);
  // An unknown number, or one whose instance has been destroyed, is ignored.
  if (it == sceneList.end() || !it->second) return;
  if (Cache && Cache->NormalPool())
    Cache->NormalPool()->Despawn(it->second->GetTransform());
  else
    engine::Destroy(it->second.Get());
}

void RoleManager::AddGuaJiFighter(int id, int resNo, engine::Transform* parentGo) {
  StartRoutine(AddGuaJiRoutine(id, resNo, parentGo));
}

// The parent comes in as a handle, as it may be destroyed during the wait.
engine::Routine RoleManager::AddGuaJiRoutine(int id, int resNo, engine::Handle<engine::Transform> parentGo) {
  Quillmore::PoolCache::CachePoolAsync* pool = Cache ? Cache->NormalPool() : nullptr;
  if (!pool) co_return;
  std::shared_ptr<Quillmore::Resources::ALoadOperation> op =
      Quillmore::Resources::ResourceManager::LoadCacheBundleAsync(pool, kEntityPrefab, ".prefab");
  co_await Quillmore::Resources::Await(op);
  engine::SceneObject* prefab = op->GetAsset<engine::SceneObject>();
  // A missing prefab and a prefab without the component both leave this null and share one error
  // exit.
  SceneEntity* unit = nullptr;
  engine::SceneObject* instance = prefab ? engine::Instantiate(*prefab) : nullptr;
  if (instance) unit = instance->GetComponent<SceneEntity>();
  if (!unit) {
    engine::Log::Error("Role load error!{0}, {1}", kEntityPrefab, op->assetPath);
    if (instance) engine::Destroy(instance);
    co_return;
  }
  // If the parent has gone, the unit is still made, but without one.
  if (parentGo) instance->GetTransform()->SetParent(parentGo.Get(), true);
  instance->SetName(fmt::format("Player_{0}", id));
  unit->id = id;
  unit->charData->shape = std::to_string(resNo);
  unit->entityType = EntityType::EntityType_Fighter;
  engine::Handle<SceneEntity> handle(unit);
  // The entry is replaced without events, but the earlier unit is handed back: once replaced, nothing
  // would clear or destroy it.
  engine::Handle<SceneEntity> earlier;
  if (sceneEntities().TryGetValue(id, earlier) && earlier && earlier != handle) HandBack(earlier.Get());
  sceneEntities().Set(id, handle);
  unit->InitCharRes(fmt::format("RoleModels/Char/{0}", resNo), [handle](CharacterEntity* holder) {
    SceneEntity* u = handle.Get();
    if (!u || !holder || !holder->MeshRoot()) return;
    EngineTools::SetLayer(holder->GetSceneObject(), u->GetSceneObject()->Layer());
    engine::Transform* root = holder->MeshRoot();
    u->model = root->GetSceneObject();
    // The model's own scale is reset to one; this routine takes no scale argument.
    root->SetLocalScale(engine::Vector3::One);
    u->skillCom = std::make_unique<SkillComponent>(u);
    u->skillCom->Init(root);
    u->skillCom->OnIdle();
    u->LoadFightPopCvCall();
    // Asked again because the call before it may have removed the unit, whose id is read next.
    if (!handle) return;
    Brimwick::Util::CallMethod("LiLianPanel", "CreateFighterEnd", u->id);
  });
}

void RoleManager::PreLoadSummonModel() {
  StartRoutine(PreLoadRoutine());
}

// Each model is awaited before the next is requested, so the loads do not all run at once.
engine::Routine RoleManager::PreLoadRoutine() {
  Quillmore::PoolCache::CachePoolAsync* pool = Cache ? Cache->NormalPool() : nullptr;
  if (!pool) co_return;
  for (const std::string& number : SUMMON_MODEL_PATHS) {
    const std::string path = fmt::format("RoleModels/Char/{0}", number);
    Quillmore::AssetBundleManager* bundles = Quillmore::AssetBundleManager::Instance();
    // Looked up in lower case, whereas the load takes the path as written. A model that no bundle
    // holds is passed over without an error.
    if (!bundles || !bundles->AssetExist(engine::AsciiLower(path))) continue;
    std::shared_ptr<Quillmore::Resources::ALoadOperation> op =
        Quillmore::Resources::ResourceManager::LoadCacheBundleAsync(pool, path, ".prefab");
    co_await Quillmore::Resources::Await(op);
    engine::SceneObject* prefab = op->GetAsset<engine::SceneObject>();
    if (!prefab) continue;
    // Spawning once and giving the instance straight back leaves it in the pool for the first real
    // summon.
    if (engine::Transform* spawned = pool->Spawn(prefab, nullptr)) pool->Despawn(spawned);
  }
}
