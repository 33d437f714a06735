/*
 * Spreads the loading of queued entities over time, starting at most one load per update.
 * AddEntity puts an entity in loadAsyncs, Rescore periodically sorts the queue by liveness and
 * sets the wait between loads from frame rate and memory, and OnUpdate takes the front entity and
 * calls its OnLoad. The queue holds plain pointers and owns none of them, so an entity has to
 * leave it before it is destroyed; ACharacterEntity::Clear does that.
 */
#include "fight/balance_entity_loader.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "core/app_system.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "foundation/config/app_const.h"
#include "resources/asset_bundle_manager.h"

namespace Quillmore::RoleEntity {

namespace {

// The frame rate at or below which no load starts.
constexpr int kMinLoadFps = 10;
constexpr const char* kJointPrefix = "exp_";

}  // namespace

// Gives the place of v between min and max as 0 to 1, held at the ends. A reversed range works
// too: percent(10, 2, 4) is (4 - 10) / (2 - 10) = 0.75. Equal ends give 0 rather than a division
// by zero.
float BalancEntityLoader::percent(float min, float max, float v) {
  if (min == max) return 0;
  return (std::clamp(v, std::min(min, max), std::max(min, max)) - min) / (max - min);
}

float BalancEntityLoader::score(const BalanceEntityFactor& f, float v) {
  return std::clamp(percent(f.Min, f.Max, v) * f.Weight, 0.0f, 1.0f);
}

void BalancEntityLoader::Init() {
  Singleton::Init();
  Cache = std::make_unique<CharacterCache>();
  Cache->OnInit();
}

// Null is refused here because Rescore uses the entries unchecked. A new entity waits at the back
// until the next Rescore places it.
void BalancEntityLoader::AddEntity(ILoadEntityAsync* entity) {
  if (!entity) return;
  loadAsyncs.push_back(entity);
  isEnable = true;
}

void BalancEntityLoader::RemoveEntity(ILoadEntityAsync* entity) {
  std::erase(loadAsyncs, entity);
  isEnable = !loadAsyncs.empty();
}

void BalancEntityLoader::Clear() {
  loadAsyncs.clear();
  isEnable = false;
}

void BalancEntityLoader::Rescore(float fps, float memory, const engine::Vector3& center) {
  // With a frame rate weight of 0.5, a frame rate score of 0.4 and a memory score of 0.1, the wait
  // is 0.2 of MaxLoadInteval.
  loadInterval =
      (BalanceEntityGlobal::FpsEntityFactor.Weight - score(BalanceEntityGlobal::FpsEntityFactor, fps) +
       score(BalanceEntityGlobal::MemoryEntityFactor, memory)) *
      BalanceEntityGlobal::MaxLoadInteval;
  const engine::Vector2 bound = BalanceEntityGlobal::Bound;
  // The type score counts tenfold while distance adds at most 1: a type score of 0.3 midway
  // between the bounds gives 3 + 0.5 = 3.5.
  for (ILoadEntityAsync* entity : loadAsyncs)
    entity->Liveness(score(BalanceEntityGlobal::TypeEntityFactor, entity->EntityWeight()) * 10 +
                     (1 - percent(bound.x, bound.y, entity->GetDistance(center))));
  std::sort(loadAsyncs.begin(), loadAsyncs.end(), [](const ILoadEntityAsync* a, const ILoadEntityAsync* b) {
    return a->Liveness() > b->Liveness();
  });
}

void BalancEntityLoader::OnUpdate() {
  if (!isEnable) return;
  const float dt = engine::Time::DeltaTime();
  const int fps = AppSystem::FPS();
  lastLivenessTime += dt;
  if (lastLivenessTime >= BalanceEntityGlobal::LivenessInteval) {
    lastLivenessTime = 0;
    Rescore(static_cast<float>(fps), static_cast<float>(AppSystem::Memory()), centerPosition);
  }
  lastLoadTime += dt;
  if (loadInterval <= lastLoadTime && !loadAsyncs.empty()) {
    // Reset even when the front entity is already loading or the frame rate is too low, so the
    // next try waits a full interval.
    lastLoadTime = 0;
    ILoadEntityAsync* first = loadAsyncs.front();
    if (first && !first->GetIsLoading() && fps > kMinLoadFps) {
      // Taken out before OnLoad runs, so a failed entity is not tried again and OnLoad can change
      // the queue itself.
      loadAsyncs.erase(loadAsyncs.begin());
      // An entity without a load of its own raises; the failure ends with that entity, not the frame.
      try {
        first->OnLoad();
      } catch (const std::exception& e) {
        engine::Log::Exception("crowd entity load failed: {}", e.what());
      }
      isEnable = !loadAsyncs.empty();
    }
  }
}

std::string BalancEntityLoader::ToString() const {
  std::string text = fmt::format("loadInteval:{}", loadInterval);
  for (const ILoadEntityAsync* entity : loadAsyncs) text += "\n" + entity->ToString();
  return text;
}

// Null entries and materials without the property are skipped.
void MaterialCollect::SetVector(std::string_view name, const engine::Vector4& vec) {
  for (engine::Material* m : MatArray)
    if (m && m->HasProperty(name)) m->SetVector(name, vec);
}

void MaterialCollect::SetColor(std::string_view name, const engine::Color& value) {
  for (engine::Material* m : MatArray)
    if (m && m->HasProperty(name)) m->SetColor(name, value);
}

void MaterialCollect::SetFloat(std::string_view name, float value) {
  for (engine::Material* m : MatArray)
    if (m && m->HasProperty(name)) m->SetFloat(name, value);
}

void MaterialCollect::SetShaderPassEnabled(std::string_view name, bool value) {
  for (engine::Material* m : MatArray)
    if (m) m->SetShaderPassEnabled(name, value);
}

void MaterialCollect::renderQueue(int value) {
  for (engine::Material* m : MatArray)
    if (m) m->SetRenderQueue(value);
}

void MaterialCollect::shader(engine::Shader* value) {
  for (engine::Material* m : MatArray)
    if (m) m->SetShader(value);
}

void ACharacterEntity::OnCreate() {
  entityLoader = BalancEntityLoader::Instance();
  mainTrans = GetTransform();
}

// The base has no load; when OnUpdate calls this, it catches and logs the error.
void ACharacterEntity::OnLoad() {
  throw std::logic_error("ACharacterEntity.OnLoad is not implemented");
}

float ACharacterEntity::GetDistance(const engine::Vector3& center) const {
  const engine::Transform* main = mainTrans.Get();
  if (!main) return std::numeric_limits<float>::max();
  return engine::Vector3::Distance(center, main->Position());
}

std::string ACharacterEntity::ToString() const {
  return GetSceneObject()->Name() + " (" + GetType().FullName() + ")";
}

void ACharacterEntity::Clear() {
  if (BalancEntityLoader* loader = entityLoader.Get()) loader->RemoveEntity(this);
}

// Outside bundle mode every asset counts as present; in it, the lower-case name is looked up, and
// without a manager the answer is false.
bool ACharacterEntity::CheckAssetExist(const std::string& asset) {
  if (!Brimwick::AppConst::AssetBundleMode) return true;
  AssetBundleManager* manager = AssetBundleManager::Instance();
  return manager && manager->AssetExist(engine::AsciiLower(asset));
}

BalancEntityLoader* ACharacterEntity::EntityLoader() {
  if (!entityLoader) entityLoader = BalancEntityLoader::Instance();
  return entityLoader.Get();
}

void ACharacterEntity::searchJoints(engine::Transform* root) {
  joints.clear();
  if (!root) return;
  std::vector<engine::Transform*> stack{root};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    const std::string& name = t->GetSceneObject()->Name();
    if (name.starts_with(kJointPrefix)) joints.insert_or_assign(name, t);
    // Pushed in reverse so that the first child is visited first; of two joints with the same
    // name, the one visited later is kept.
    const auto& children = t->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
}

engine::Transform* ACharacterEntity::GetJointTransform(std::string_view joint) const {
  auto it = joints.find(joint);
  return it == joints.end() ? nullptr : it->second.Get();
}

}  // namespace Quillmore::RoleEntity
