#pragma once
// Toasts: short notices worded by the scripts that rise on the screen and vanish after a few seconds.
// Two independent kinds: kind 1, the centre toast, and every other kind, the side toast; each shows at most
// three at once and queues the rest, first in first out. A toast lives (number of its kind already shown) x
// 0.21 + 3 seconds; when a new one comes the shown ones of its kind move up. Toast objects come from their
// own pool (NotifyTextCache) and stand under the notice root, a canvas above all panels that the panel
// manager provides. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "resources/pool_cache/cache_control.h"
#include "resources/pool_cache/cache_pool_async.h"
#include "ui/text/msg_info.h"

class NotifyText : public engine::Component {
  ZR5_TYPE(NotifyText, engine::Component, "NotifyText")

 public:
  static void Describe(engine::TypeBuilder<NotifyText>& t) {
    t.Field("bgCtrl", &NotifyText::bgCtrl)
        .Field("msgCtrl", &NotifyText::msgCtrl)
        .Field("panel", &NotifyText::panel)
        .Field("curType", &NotifyText::curType)
        .Field("isAdding", &NotifyText::isAdding)
        .Method("OnActionFinished", &NotifyText::OnActionFinished);
  }

  // The toast template.
  static inline const std::string kTemplatePath = "Prefab/Gui/main/NotifyTextUi";
  // Lifetimes: the first of a kind 3 s, each further one 0.21 s more; moves up take 0.2 s.
  static constexpr float kBaseLife = 3.0f;
  static constexpr float kLifeStep = 0.21f;
  static constexpr float kMoveTime = 0.2f;

  engine::Handle<engine::Image> bgCtrl;
  engine::Handle<engine::Text> msgCtrl;
  // The child that is placed and moved.
  engine::Handle<engine::SceneObject> panel;
  std::int32_t curType = 1;
  // Set while this toast starts the next queued message of its kind.
  bool isAdding = false;

  // The toasts of kind 1 and of the other kinds on screen, oldest first; their waiting messages.
  static std::vector<engine::Handle<NotifyText>> popupList;
  static std::vector<engine::Handle<NotifyText>> popup2List;
  static std::deque<MsgInfo> msgList;
  static std::deque<MsgInfo> msg2List;

  // The notice root toasts stand under: by default the panel manager's (PanelNoticeRoot); a test may put
  // its own. Without one (or when it gives none) a toast cannot be shown.
  static std::function<engine::Transform*()> noticeRoot;
  // The panel manager's notice root ("NotifyRoot" under "UIMainRoot"), the manager made on first use.
  static engine::Transform* PanelNoticeRoot();

  // Shows a toast of kind `type` now, or queues it when three of its kind are shown. A toast that cannot
  // be made (no template, no notice root) is logged and changes nothing.
  static void PopupNotifyText(const std::string& msg, std::int32_t type,
                              engine::Handle<engine::Sprite> sprite);
  // Enables or disables the notice root's canvas; toasts go on unseen while it is disabled.
  static void ShowPopupNotifyTextPanel(bool isShow);
  // Forgets every toast and waiting message (the engine's reset).
  static void ClearAll();

  // Sets up and starts this (freshly spawned) toast; `action`, when given, runs at the end.
  void ActionStart(const std::string& msg, std::int32_t type, engine::Handle<engine::Sprite> sprite,
                   std::function<void()> action);
  // Ends this toast (its timer calls it): back to the pool, and the next waiting message of its kind
  // shown when two of its kind remain.
  void OnActionFinished();

 protected:
  void OnDisable() override;

 private:
  static NotifyText* Spawn();
};

// The toasts' pool owner: one instance, made and initialised on first use.
class NotifyTextCache : public Quillmore::PoolCache::CacheControl {
  ZR5_TYPE(NotifyTextCache, Quillmore::PoolCache::CacheControl, "NotifyTextCache")

 public:
  static NotifyTextCache* cache();
  // The pool "NotifyText": owned by the notice root's object, limit 10, kept across scene loads, parking
  // toasts out of screen. Made by OnInit; none before or after Destroy.
  Quillmore::PoolCache::CachePoolAsync* pool() const { return pool_.get(); }

  void OnInit() override;
  void Destroy() override;

 private:
  std::unique_ptr<Quillmore::PoolCache::CachePoolAsync> pool_;
};
