/*
 * Carries a fight unit from waking to reuse. Waking makes its data, InitCharRes starts the model
 * load, and the head bar and pop-up canvas are borrowed from one shared pool through templates
 * cached on RoleManager. Dead hides the model after a delay, which DoRelive and Clear both cancel.
 * Clear gives back what was borrowed and resets the state, so the unit can serve again. The
 * EntityData getters convert loosely typed values and fall back to a default when the key is
 * missing or the value does not convert.
 */
#include "fight/scene_entity.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/script/lua_manager.h"
#include "engine/core/layers.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shadow_projector.h"
#include "fight/fight_manager.h"
#include "fight/skill_damage.h"
#include "foundation/paths/util.h"
#include "resources/resource_manager.h"
#include "ui/panels/atlas_name.h"
#include "view/screen/quality_manager.h"

void SceneEntity::OnCreate() {
  charData = std::make_shared<EntityData>();
  Trans = GetTransform();
}

void SceneEntity::InitCharRes(std::string resPath, std::function<void(CharacterEntity*)> loadFinish) {
  CharacterEntity* holder = charEntity.Get();
  if (!holder) return;
  // The callback is set before OnLoad, so a load that finishes within the call still finds it.
  // Without a holder the function returns early and loadFinish is never run.
  holder->OnLoadFinish = std::move(loadFinish);
  holder->OnLoad(std::move(resPath));
}

engine::Transform* SceneEntity::GetModelPos(std::string_view name) const {
  const CharacterEntity* holder = charEntity.Get();
  const engine::Transform* root = holder ? holder->MeshRoot() : nullptr;
  return root ? root->Find(name) : nullptr;
}

void SceneEntity::OnHurt() {
  if (skillCom) skillCom->OnBeHurt(1);
}

void SceneEntity::OnVictory() {
  if (skillCom) skillCom->OnVictory(nullptr);
}

void SceneEntity::OnBeHurtComplete() {
  FightManager::OnBeHurtComplete();
}

engine::Transform* SceneEntity::GetStatusEffParent(int type) const {
  if (!skillCom) return nullptr;
  switch (type) {
    case 1:
      return skillCom->GetTransformNode(SkillComponent::EFFECTPOINT);
    case 2:
      return skillCom->GetTransformNode(SkillComponent::BEHURTPOINT);
    case 3:
      return skillCom->GetTransformNode(SkillComponent::HEADPOINT);
    default:
      return nullptr;
  }
}

namespace {
// Waits two seconds, then hides the model, which is checked only after the wait because it may be
// gone by then. Emptying deadCo at the end keeps later calls from stopping a routine that has
// already finished.
engine::Routine HideModel(SceneEntity* unit) {
  co_await engine::WaitSeconds{2.0f};
  if (unit->model) unit->model->SetActive(false);
  unit->deadCo = {};
}
}  // namespace

// ---- head bar and pop-up canvas ----

template <typename T>
T* SceneEntity::SpawnCompanion(engine::Handle<engine::SceneObject>& cached, const char* path,
                               engine::SceneObject* parent) {
  Quillmore::PoolCache::CachePoolAsync* pool = HeadInfoCachePool::cache()->HeadInfoPool();
  if (!pool) return nullptr;
  // `cached` refers to the handle on RoleManager, so one successful load serves every later unit.
  // A failed load leaves it empty and the next request tries again.
  if (!cached) cached = Quillmore::Resources::ResourceManager::LoadCachePrefabBundle(pool, path);
  if (!cached) return nullptr;
  engine::Transform* item = pool->Spawn(cached.Get(), nullptr);
  if (!item) return nullptr;
  T* companion = item->GetSceneObject()->GetComponent<T>();
  if (!companion) {
    // Not a companion: back to the pool rather than left out and unowned.
    pool->Despawn(item);
    return nullptr;
  }
  item->GetSceneObject()->SetActive(true);
  // Parented without keeping the world placement, then moved to zero and scaled to one, since a
  // pooled instance may still carry the placement of its last use.
  item->SetParent(parent ? parent->GetTransform() : nullptr, false);
  item->SetLocalPosition(engine::Vector3::Zero);
  item->SetLocalScale(engine::Vector3::One);
  companion->self = this;
  companion->selfTrans = GetTransform();
  return companion;
}

void SceneEntity::LoadHeadCall() {
  // A bar the unit already has is only shown again; the script call below is made just once for
  // each newly borrowed bar.
  if (headInfo) {
    headInfo->GetSceneObject()->SetActive(true);
    return;
  }
  RoleManager* roles = RoleManager::Instance();
  headInfo = SpawnCompanion<HeadInfo>(roles->headInfoCache, HeadInfo::kTemplate,
                                      SkillDamage::Instance()->HeadInfoPanel.Get());
  if (!headInfo) return;
  Brimwick::Util::CallMethod("FightLogic", "AddFighterEntityHead", this);
}

void SceneEntity::LoadFightPopCvCall() {
  if (fightPopCv) {
    fightPopCv->GetSceneObject()->SetActive(true);
    return;
  }
  RoleManager* roles = RoleManager::Instance();
  fightPopCv = SpawnCompanion<FightPopInfo>(roles->fightPopCache, FightPopInfo::kTemplate,
                                            SkillDamage::Instance()->DamageTopPanel.Get());
  if (!fightPopCv) return;
  fightPopCv->offsetPos.y = charData ? charData->headYOffset : 0;
  Brimwick::Util::CallMethod("FightLogic", "AddFighterEntityPopCv", this);
}

void SceneEntity::ResetHead() {
  HeadInfo* bar = headInfo.Get();
  if (!bar) return;
  const int camp = charData ? charData->camp : 0;
  // Camp 1 gets "blood2", every other camp "blood1"; a unit without data counts as camp 0.
  if (engine::Image* blood = bar->imgBlood.Get())
    blood->sprite = Quillmore::Resources::ResourceManager::LoadSpriteFromAtlasBundle(
                        blood->GetSceneObject(), camp == 1 ? "blood2" : "blood1", AtlasName::Fight)
                        .get();
  bar->offsetPos.y = charData ? charData->headYOffset : 0;
  bar->InitHead();
  bar->UpdateHp(charData ? charData->hprate : 0, true);
}

void SceneEntity::UpdateHp(float hp, bool slow) {
  if (headInfo) headInfo->UpdateHp(hp, slow);
}

void SceneEntity::SetHeadType(int type) {
  if (headInfo) headInfo->SetHeadType(type);
}

void SceneEntity::ShowHideHead(bool show) {
  // A request to show is ignored while the unit is dead, so the bar stays hidden until DoRelive.
  if (headInfo) headInfo->GetSceneObject()->SetActive(show && !isDead);
}

void SceneEntity::ResetPopCv() {
  if (fightPopCv) fightPopCv->offsetPos.y = charData ? charData->headYOffset : 0;
}

void SceneEntity::ClearFightPopCv() {
  if (fightPopCv) fightPopCv->Clear();
}

// ---- life ----

void SceneEntity::Dead() {
  if (headInfo) headInfo->GetSceneObject()->SetActive(false);
  isDead = true;
  if (skillCom) skillCom->OnDeath();
  // A repeated death restarts the wait instead of running two: a second call after 1.5 seconds
  // hides the model 3.5 seconds after the first.
  if (deadCo) StopRoutine(deadCo);
  deadCo = StartRoutine(HideModel(this));
}

void SceneEntity::DoRelive() {
  // The pending hide has to be stopped first, or the model shown below would vanish when the wait
  // ran out.
  if (deadCo) StopRoutine(deadCo);
  deadCo = {};
  if (model) model->SetActive(true);
  isDead = false;
  if (skillCom) skillCom->OnRebirth();
  if (headInfo)
    headInfo->GetSceneObject()->SetActive(true);
  else
    LoadHeadCall();
}

// Empties the direct children of the mesh root that bear one of the three names, including several
// with the same name; nodes of that name deeper down are not looked at.
void SceneEntity::ClearEffect() {
  const CharacterEntity* holder = charEntity.Get();
  engine::Transform* root = holder ? holder->MeshRoot() : nullptr;
  if (!root) return;
  for (std::string_view node : {"EffectPoint", "HurtPoint", "AtkPoint"})
    for (engine::Transform* child : root->Children())
      if (child->GetSceneObject()->Name() == node) Brimwick::Util::ClearChild(child);
}

void SceneEntity::Clear() {
  CancelAllCalls();
  // The data object is emptied in place, not replaced, so other holders of the shared pointer see
  // the reset values.
  if (charData) charData->Clear();
  // Without a pool to take it back, the companion is destroyed instead of being left without an
  // owner.
  auto handBack = [](engine::Component* companion) {
    if (Quillmore::PoolCache::CachePoolAsync* pool = HeadInfoCachePool::cache()->HeadInfoPool())
      pool->Despawn(companion->GetTransform());
    else
      engine::Destroy(companion->GetSceneObject());
  };
  if (HeadInfo* bar = headInfo.Get()) {
    bar->Clear();
    handBack(bar);
  }
  headInfo = nullptr;
  if (FightPopInfo* canvas = fightPopCv.Get()) {
    canvas->Clear();
    handBack(canvas);
  }
  fightPopCv = nullptr;
  if (deadCo) StopRoutine(deadCo);
  deadCo = {};
  // Runs before the holder is cleared, because it finds the effect nodes through the holder's mesh
  // root.
  ClearEffect();
  if (CharacterEntity* holder = charEntity.Get()) holder->Clear();
  if (skillCom) skillCom->OnDestroy();
  skillCom.reset();
  isDead = false;
}

engine::Value EntityData::GetValueByKey(std::string_view key) const {
  auto it = extendInfo_.find(key);
  return it == extendInfo_.end() ? engine::Value() : it->second;
}

// A missing key and a value that cannot be converted both read as 0, so callers cannot tell them
// apart.
int EntityData::GetIntValue(std::string_view key) const {
  auto it = extendInfo_.find(key);
  if (it == extendInfo_.end()) return 0;
  try {
    return Brimwick::Util::Int(it->second);
  } catch (const std::exception&) {
    return 0;
  }
}

float EntityData::GetFloatValue(std::string_view key) const {
  auto it = extendInfo_.find(key);
  if (it == extendInfo_.end()) return 0;
  if (auto n = it->second.AsNumber()) return static_cast<float>(*n);
  if (auto text = it->second.To<std::string>()) {
    try {
      // stof reads the leading number and ignores what follows, so "1.5x" gives 1.5; "abc" throws
      // and ends as 0.
      return std::stof(*text);
    } catch (const std::exception&) {
    }
  }
  return 0;
}

bool EntityData::GetBoolValue(std::string_view key) const {
  auto it = extendInfo_.find(key);
  if (it == extendInfo_.end()) return false;
  if (auto b = it->second.To<bool>()) return *b;
  if (auto n = it->second.AsNumber()) return *n != 0;
  return false;
}

std::string EntityData::GetStringValue(std::string_view key) const {
  auto it = extendInfo_.find(key);
  if (it == extendInfo_.end()) return {};
  if (auto text = it->second.To<std::string>()) return *text;
  if (auto n = it->second.AsInteger()) return std::to_string(*n);
  // Numbers that are not integers take the shortest form that reads back the same, so 0.5 becomes
  // "0.5".
  if (auto n = it->second.AsNumber()) return fmt::format("{}", *n);
  return {};
}

void EntityData::Clear() {
  shape.clear();
  name.clear();
  extend.clear();
  speed = dir = headYOffset = 0;
  camp = photo = score = grade = 0;
  shieldHp = shieldHpMax = 0;
  // The health rate goes back to 1, unlike the other numbers, which go to 0.
  hprate = 1;
  extendInfo_.clear();
}

void EntityData::InitClientData(engine::Vector3 pos) {
  Brimwick::Util::CallMethod("ENTITYCREATE", "InitClientNpcData", this, pos);
}

engine::Bounds SceneEntity::CalTransformBounds(const engine::Transform* root) {
  if (!root) return {};
  std::vector<const engine::SkinnedMeshRenderer*> meshes;
  for (const engine::SkinnedMeshRenderer* r :
       root->GetSceneObject()->GetComponentsInChildren<engine::SkinnedMeshRenderer>())
    if (r->IsActiveAndEnabled()) meshes.push_back(r);
  if (meshes.empty()) return {};
  engine::Vector3 centre;
  for (const auto* r : meshes) centre += r->WorldBounds().center;
  // The box starts with no size at the average of the mesh centres, so centres at x 2 and 4 start
  // it at 3. Starting from a default box would stretch the result towards the world origin.
  engine::Bounds bounds{centre * (1.0f / static_cast<float>(meshes.size())), engine::Vector3::Zero};
  for (const auto* r : meshes) bounds.Encapsulate(r->WorldBounds());
  return bounds;
}

float SceneEntity::CalculateShadowBounds(engine::Transform* shadowCharRes) const {
  const engine::Bounds b = CalTransformBounds(GetTransform());
  if (shadowCharRes) {
    if (const auto* mesh =
            shadowCharRes->GetSceneObject()->GetComponentInChildren<engine::SkinnedMeshRenderer>(true)) {
      const engine::Vector3 r = mesh->WorldBounds().Size();
      const engine::Vector3 size = b.Size();
      // A flat reference mesh has no ratio on that axis; the other one decides.
      const float x = r.x > 0 ? size.x / r.x * 1.5f : 0.0f;
      const float z = r.z > 0 ? size.z / r.z * 1.5f : 0.0f;
      return std::max(x, z);
    }
  }
  const float e = (b.extents.x + b.extents.z) * 0.5f;
  return e <= 0 ? 1.0f : std::min(e, 4.0f);
}

void SceneEntity::AddFastShadow() {
  engine::SceneObject* body = model.Get();
  engine::Transform* point = body ? body->GetTransform()->Find("EffectPoint") : nullptr;
  if (!point || point->Parent() != body->GetTransform()) return;
  point->GetSceneObject()->SetActive(true);
  const int quality = QualityManager::currentQuality();
  if (engine::Transform* old = point->Find("shadow")) {
    // Detached before it is destroyed, so a search under the point cannot find the old shadow even
    // if the object outlives this call.
    old->SetParent(nullptr);
    engine::Destroy(old->GetSceneObject());
  }
  engine::SceneObject* shadow = engine::SceneObject::Create("shadow", point);
  shadow->SetLayer(point->GetSceneObject()->Layer());
  engine::SceneObject* self = GetSceneObject();
  // From quality 1 up, the shadow comes from a projector on the unit itself, reused if present and
  // resized for the current model; no blob is added.
  if (quality >= 1) {
    auto* projector = self->GetComponent<engine::ShadowProjector>();
    if (!projector) projector = self->AddComponent<engine::ShadowProjector>();
    projector->shadowSize = CalculateShadowBounds(body->GetTransform());
    return;
  }
  // A projector left from a higher quality level is removed, so that it does not cast a second
  // shadow beside the blob.
  if (auto* projector = self->GetComponent<engine::ShadowProjector>()) engine::Destroy(projector);
  const float girth = CalculateShadowBounds();
  shadow->GetTransform()->SetLocalPosition(engine::Vector3::Zero);
  auto* blob = shadow->GetComponent<engine::BlobShadow>();
  if (!blob) blob = shadow->AddComponent<engine::BlobShadow>();
  // The cast relies on the material type passed to the loader. The blob then shares ownership of
  // the material, or has none when nothing was loaded.
  auto* material = static_cast<engine::Material*>(Quillmore::Resources::ResourceManager::LoadResource(
      "Other/ShadowMaterial", engine::Material::StaticType()));
  blob->material = material ? material->shared_from_this() : nullptr;
  blob->hoverHeight = 0;
  // The layer number itself is complemented, as the shadow was authored against.
  blob->rayLayerMask = ~engine::Layers::NameToLayer("Ground");
  blob->girth = girth;
}
