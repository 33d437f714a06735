#pragma once
// SkillDamage: the fight canvas, a plain singleton built on first use and kept for the run. It instantiates
// the static canvas template on the UI camera under the main UI root and finds its panels: the head-info
// panel (head bars), the damage panel "bloodtoppanel" (pop-up labels and the units' pop-up canvases) and
// "headinfopanel_item". The damage panel owns the pop-up pool of label items, one sub-pool per label
// template; FontStringToPrefab names the template of each font index. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "resources/pool_cache/cache_control.h"
#include "resources/pool_cache/cache_pool_async.h"

class SkillDamage {
 public:
  // The pop-up pool's owner: one instance, made and initialised on first use.
  class PopupCache : public Quillmore::PoolCache::CacheControl {
    ZR5_TYPE(PopupCache, Quillmore::PoolCache::CacheControl, "SkillDamage.PopupCache")

   public:
    static inline constexpr int kLimitCount = 50;

    // The scene object the pool is made under: the damage panel.
    static engine::SceneObject* owner() { return owner_.Get(); }
    static void owner(engine::SceneObject* value) { owner_ = value; }
    static PopupCache* cache();

    // With an owner: registers with the cache manager and makes the pool "PopUpCache" (limit count 50,
    // kept across scene loads, parking out of screen) under it. Without one: nothing.
    void OnInit() override;
    // Unregisters and destroys the pool, leaving its object.
    void Destroy() override;
    // None until OnInit has run with an owner, and after Destroy.
    Quillmore::PoolCache::CachePoolAsync* PopupPool() const { return pool_.get(); }

   private:
    static inline engine::Handle<engine::SceneObject> owner_;
    std::unique_ptr<Quillmore::PoolCache::CachePoolAsync> pool_;
  };

  static constexpr int kFontCount = 12;
  // Label template by font index: hurt, heal, debuff, double, shield, counter, miss, tip, enemy tip, skill
  // name, block, rune name.
  static const std::array<std::string, kFontCount> FontStringToPrefab;
  // Font indexes whose template shows its own content, never the text passed.
  static bool ShowsOwnContent(int fontIndex) { return fontIndex == 6 || fontIndex == 10; }

  // The singleton; building it builds the canvas (none of the panels when the template is missing).
  static SkillDamage* Instance();
  // Does nothing.
  void Init() {}

  // The world camera pop-ups are placed with: the cached one, else the main camera (then cached).
  engine::Camera* m_Cam();

  std::string canvasPath = "Prefab/Gui/common/StaticCanvas";
  engine::Handle<engine::SceneObject> HeadInfoPanel;
  engine::Handle<engine::SceneObject> DamageTopPanel;
  engine::Handle<engine::SceneObject> HeadInfoPanel_Item;
  engine::Handle<engine::Camera> m_Camera;

 private:
  SkillDamage() = default;
  void Build();

  static inline std::unique_ptr<SkillDamage> instance;
};
