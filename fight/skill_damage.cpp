/*
 * Creates the fight canvas on first use and, under its damage panel, the pool of pop-up labels.
 * Instance makes the singleton and runs Build, which instantiates the template, looks up the
 * panels and names the damage panel as the cache's owner; without that owner OnInit makes no pool.
 * An engine reset drops the singleton, the cache and the owner, so the next Instance call builds
 * them again.
 */
#include "fight/skill_damage.h"

#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/pool/spawn_pool.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "resources/resource_manager.h"
#include "ui/panels/panel_manager.h"

// The position is the font index, so the order is fixed: ShowsOwnContent counts on 6 being the
// Miss template and 10 the GeDang one.
const std::array<std::string, SkillDamage::kFontCount> SkillDamage::FontStringToPrefab = {
    "Prefab/Gui/fight/PopUpLabel_Hurt",      "Prefab/Gui/fight/PopUpLabel_Add",
    "Prefab/Gui/fight/PopUpLabel_Debuff",    "Prefab/Gui/fight/PopUpLabel_Double",
    "Prefab/Gui/fight/PopUpLabel_HuDun",     "Prefab/Gui/fight/PopUpLabel_KeZhi",
    "Prefab/Gui/fight/PopUpLabel_Miss",      "Prefab/Gui/fight/PopUpLabel_Tip",
    "Prefab/Gui/fight/PopUpLabel_Tip_Enemy", "Prefab/Gui/fight/PopUpSkillName",
    "Prefab/Gui/fight/PopUpLabel_GeDang",    "Prefab/Gui/fight/PopUpRuneName",
};

namespace {
// The pop-up cache of the run; an engine reset drops it with the canvas.
std::unique_ptr<SkillDamage::PopupCache>& CacheSlot() {
  static std::unique_ptr<SkillDamage::PopupCache> slot;
  return slot;
}
}  // namespace

SkillDamage::PopupCache* SkillDamage::PopupCache::cache() {
  std::unique_ptr<PopupCache>& slot = CacheSlot();
  if (!slot) {
    slot = std::make_unique<PopupCache>();
    slot->OnInit();
  }
  return slot.get();
}

void SkillDamage::PopupCache::OnInit() {
  // Leaves before the base call, so an ownerless cache stays unregistered and Build can run OnInit
  // again once the owner is set.
  if (!owner_) return;
  CacheControl::OnInit();
  pool_ = std::make_unique<Quillmore::PoolCache::CachePoolAsync>("PopUpCache", owner_.Get(), kLimitCount,
                                                                 true, engine::SpawnType::OutOfScreen);
}

void SkillDamage::PopupCache::Destroy() {
  CacheControl::Destroy();
  if (pool_) pool_->Destroy(false);
  pool_.reset();
}

SkillDamage* SkillDamage::Instance() {
  static std::once_flag once;
  // The listener is added once, although the singleton may be made again after each reset.
  std::call_once(once, [] {
    engine::Engine::AddResetListener([] {
      instance.reset();
      CacheSlot().reset();
      PopupCache::owner(nullptr);
    });
  });
  if (!instance) {
    instance.reset(new SkillDamage());
    instance->Build();
  }
  return instance.get();
}

engine::Camera* SkillDamage::m_Cam() {
  // While no main camera is found the handle stays empty, and the next call looks again.
  if (!m_Camera) m_Camera = engine::Camera::Main();
  return m_Camera.Get();
}

void SkillDamage::Build() {
  engine::SceneObject* prefab = Quillmore::Resources::ResourceManager::LoadPrefabBundle(canvasPath);
  // Instance has already stored the object, so a missing template is not tried again before an
  // engine reset.
  if (!prefab) return;
  Brimwick::PanelManager* panels = Brimwick::PanelManager::Instance();
  engine::SceneObject* go = engine::Instantiate(*prefab);
  auto* canvas = go->GetComponent<engine::Canvas>();
  if (canvas) {
    canvas->renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = panels ? panels->uiCamera() : nullptr;
    canvas->sortingOrder = 0;
  }
  if (auto* scaler = go->GetComponent<engine::CanvasScaler>()) {
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = engine::Vector2(720, 1280);
    scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
    // 1 matches the height alone: a 1440 x 1920 screen scales by 1920 / 1280 = 1.5 and gives a
    // canvas 960 units wide.
    scaler->matchWidthOrHeight = 1;
  }
  // A negative layer leaves the template's own layers in place.
  if (const int ui = Brimwick::PanelManager::LayerOf("UI"); ui >= 0) go->SetLayer(ui);
  engine::Transform* t = go->GetTransform();
  // The main UI root is kept across scene loads, and so the canvas with it.
  if (panels)
    t->SetParent(panels->MainUIRoot()->GetTransform(), false);
  else
    engine::KeepAcrossLoads(go);
  t->SetLocalScale(engine::Vector3::One);
  t->SetLocalPosition(engine::Vector3::Zero);
  auto child = [t](const char* name) -> engine::SceneObject* {
    engine::Transform* found = t->Find(name);
    return found ? found->GetSceneObject() : nullptr;
  };
  HeadInfoPanel = child("headinfopanel");
  DamageTopPanel = child("bloodtoppanel");
  HeadInfoPanel_Item = child("headinfopanel_item");
  PopupCache::owner(DamageTopPanel.Get());
  // The cache may have been made before the canvas, without an owner and so without its pool.
  if (PopupCache* cache = PopupCache::cache(); !cache->PopupPool()) cache->OnInit();
  if (canvas && panels) {
    panels->staticCanvas = canvas;
    canvas->planeDistance = Brimwick::PanelManager::DEFAULT_DISTANCE;
  }
}
