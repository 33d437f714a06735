/*
 * Shows short toasts in two independent kinds, each with a list of those on screen and a queue of
 * those waiting. PopupNotifyText either spawns a toast and hands it to ActionStart, or queues the
 * message. ActionStart lays the toast out, sets its timer, pushes the older ones up and adds it to
 * the list. When the timer fires, OnActionFinished returns the toast to the pool and may start the
 * next waiting message. The lists hold handles, so they are pruned before their size is used.
 */
#include "ui/dialogs/notify_text.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "resources/resource_manager.h"
#include "ui/panels/panel_manager.h"

std::vector<engine::Handle<NotifyText>> NotifyText::popupList;
std::vector<engine::Handle<NotifyText>> NotifyText::popup2List;
std::deque<MsgInfo> NotifyText::msgList;
std::deque<MsgInfo> NotifyText::msg2List;

namespace {

using engine::Handle;

// Kind 1 has its own list; any other value, 0 and negatives included, shares the second one.
// QueueOf must split the kinds the same way, or a message would wait in a queue that its kind's
// toasts never read.
std::vector<Handle<NotifyText>>& ListOf(std::int32_t type) {
  return type == 1 ? NotifyText::popupList : NotifyText::popup2List;
}
std::deque<MsgInfo>& QueueOf(std::int32_t type) {
  return type == 1 ? NotifyText::msgList : NotifyText::msg2List;
}

// Toasts destroyed by other means (a scene unload, the engine's reset) leave the lists.
void Prune(std::vector<Handle<NotifyText>>& list) {
  std::erase_if(list, [](const Handle<NotifyText>& t) { return !t; });
}

engine::RectTransform* RectOf(const Handle<engine::Image>& image) {
  return image ? dynamic_cast<engine::RectTransform*>(image->GetTransform()) : nullptr;
}

std::unique_ptr<NotifyTextCache>& CacheSlot() {
  static std::unique_ptr<NotifyTextCache> cache;
  return cache;
}

}  // namespace

// ---- NotifyTextCache ----

NotifyTextCache* NotifyTextCache::cache() {
  std::unique_ptr<NotifyTextCache>& slot = CacheSlot();
  if (!slot) {
    // The cache is made again after a reset, but the listener must be added once, hence a flag
    // that outlives the cache.
    static bool resetHooked = false;
    if (!resetHooked) {
      resetHooked = true;
      // The pool's objects go with an engine reset; so do the toasts' records.
      engine::Engine::AddResetListener([] {
        // The pool is destroyed while its owner still exists, then the slot is emptied so that the
        // next cache() call builds a new owner and pool.
        if (CacheSlot()) CacheSlot()->Destroy();
        CacheSlot().reset();
        NotifyText::ClearAll();
      });
    }
    slot = std::make_unique<NotifyTextCache>();
    slot->OnInit();
  }
  return slot.get();
}

void NotifyTextCache::OnInit() {
  CacheControl::OnInit();
  // A repeated OnInit keeps the existing pool, and with it the toasts it has handed out.
  if (pool_) return;
  engine::Transform* root = NotifyText::noticeRoot ? NotifyText::noticeRoot() : nullptr;
  pool_ = std::make_unique<Quillmore::PoolCache::CachePoolAsync>(
      "NotifyText", root ? root->GetSceneObject() : nullptr, 10, true, engine::SpawnType::OutOfScreen);
}

void NotifyTextCache::Destroy() {
  CacheControl::Destroy();
  if (pool_) pool_->Destroy(false);
  pool_.reset();
}

// ---- NotifyText ----

void NotifyText::ClearAll() {
  popupList.clear();
  popup2List.clear();
  msgList.clear();
  msg2List.clear();
}

NotifyText* NotifyText::Spawn() {
  engine::Transform* root = noticeRoot ? noticeRoot() : nullptr;
  if (!root) {
    engine::Log::Error("A toast needs the notice root; none is there");
    return nullptr;
  }
  Quillmore::PoolCache::CachePoolAsync* pool = NotifyTextCache::cache()->pool();
  engine::SceneObject* prefab =
      Quillmore::Resources::ResourceManager::LoadCachePrefabBundle(pool, kTemplatePath);
  if (!prefab) {
    engine::Log::Error("The toast template {} cannot be loaded", kTemplatePath);
    return nullptr;
  }
  engine::Transform* instance = pool->Spawn(prefab, root);
  if (!instance) return nullptr;
  instance->SetLocalPosition(engine::Vector3(0, 0, 0));
  auto* toast = instance->GetSceneObject()->GetComponent<NotifyText>();
  if (!toast) {
    engine::Log::Error("The toast template {} has no NotifyText", kTemplatePath);
    // An instance without the component goes back to the pool, and the null toast is then returned
    // to the caller.
    pool->Despawn(instance);
  }
  return toast;
}

void NotifyText::PopupNotifyText(const std::string& msg, std::int32_t type,
                                 engine::Handle<engine::Sprite> sprite) {
  std::vector<Handle<NotifyText>>& list = ListOf(type);
  Prune(list);
  // Pruning comes first, so destroyed toasts do not take up places. With two shown the new one
  // appears at once; with three it waits until OnActionFinished takes it from the queue.
  if (list.size() < 3) {
    if (NotifyText* toast = Spawn()) toast->ActionStart(msg, type, std::move(sprite), nullptr);
    return;
  }
  QueueOf(type).emplace_back(msg, type, std::move(sprite));
}

std::function<engine::Transform*()> NotifyText::noticeRoot = &NotifyText::PanelNoticeRoot;

engine::Transform* NotifyText::PanelNoticeRoot() {
  Brimwick::PanelManager* panels = Brimwick::PanelManager::Instance();
  return panels ? panels->GetNotifyTrans() : nullptr;
}

void NotifyText::ShowPopupNotifyTextPanel(bool isShow) {
  engine::Transform* root = noticeRoot ? noticeRoot() : nullptr;
  if (!root) return;
  if (auto* canvas = root->GetSceneObject()->GetComponent<engine::Canvas>()) canvas->SetEnabled(isShow);
}

void NotifyText::ActionStart(const std::string& msg, std::int32_t type, engine::Handle<engine::Sprite> sprite,
                             std::function<void()> action) {
  curType = type;
  // The text must be set before the width is measured below, otherwise the background would fit
  // the previous message.
  if (msgCtrl) msgCtrl->text = msg;
  if (sprite && bgCtrl) bgCtrl->sprite = sprite;
  const bool centre = type == 1;
  if (panel)
    panel->GetTransform()->SetLocalPosition(centre ? engine::Vector3(0, 150, 0)
                                                   : engine::Vector3(240, -150, 0));
  if (engine::RectTransform* bg = RectOf(bgCtrl)) {
    // Measured with the font size the text last had, before it is set for this kind.
    const float width = centre && msgCtrl ? msgCtrl->preferredWidth() + 60.0f : 153.0f;
    // The centre toast is as wide as its text plus 60: a preferred width of 200 gives 260 x 32.
    // Side toasts have a fixed size whatever the text.
    bg->sizeDelta = centre ? engine::Vector2(width, 32.0f) : engine::Vector2(153.0f, 23.0f);
  }
  if (msgCtrl) msgCtrl->fontSize = centre ? 22 : 20;

  std::vector<Handle<NotifyText>>& list = ListOf(type);
  Prune(list);
  // A recycled toast never keeps the timer of an earlier life.
  CancelCalls("OnActionFinished");
  // The list does not yet hold this toast, so the count is of those shown before it: with two on
  // screen it lives 2 x 0.21 + 3 = 3.42 seconds. The call goes by the name that Describe
  // registers.
  CallLater("OnActionFinished", static_cast<float>(list.size()) * kLifeStep + kBaseLife);

  engine::RectTransform* bg = RectOf(bgCtrl);
  float h = bg ? bg->GetRect().height : 0.0f;
  if (!list.empty()) {
    engine::RectTransform* newest = RectOf(list.back()->bgCtrl);
    // The shift is the mean of the new toast's height and the newest shown one's: 32 and 32 give
    // 32, 20 and 30 give 25. Prune above ensures that back() is a live toast.
    h = (h + (newest ? newest->GetRect().height : 0.0f)) / 2.0f;
    for (const Handle<NotifyText>& shown : list)
      if (shown && shown->panel)
        engine::Tweens::LocalMove(shown->panel->GetTransform(), engine::Vector3(0, h, 0), kMoveTime)
            .SetRelative();
  }
  // Added after the loop, so the new toast is not pushed up along with the older ones.
  list.emplace_back(this);
  if (action) action();
}

void NotifyText::OnActionFinished() {
  CancelCalls("OnActionFinished");
  // Moves still running are stopped before the object goes back to the pool, or they would go on
  // shifting it there or in its next use.
  engine::Tweens::Kill(GetTransform());
  if (panel) engine::Tweens::Kill(panel->GetTransform());
  std::vector<Handle<NotifyText>>& list = ListOf(curType);
  // The toast leaves the list before the size is tested below, so that the size counts the ones
  // that remain.
  std::erase_if(list, [this](const Handle<NotifyText>& t) { return !t || t.Get() == this; });
  if (Quillmore::PoolCache::CachePoolAsync* pool = NotifyTextCache::cache()->pool())
    pool->Despawn(GetTransform());
  std::deque<MsgInfo>& queue = QueueOf(curType);
  // When one of three toasts ends, two remain and one waiting message takes the free place.
  // isAdding keeps this toast from starting a second message while the first is being set up.
  if (queue.empty() || list.size() != 2 || isAdding) return;
  isAdding = true;
  // Copied, not taken: the message leaves the queue after a toast was made for it, so a failed
  // Spawn keeps it waiting in first place.
  MsgInfo next = queue.front();
  // A handle instead of a bare pointer, so the callback finds null if this toast has been
  // destroyed by then.
  Handle<NotifyText> self(this);
  if (NotifyText* toast = Spawn()) {
    toast->ActionStart(next.msg, next.type, next.sprite, [self] {
      if (NotifyText* t = self.Get()) t->isAdding = false;
    });
    // The queue's first is still `next`: nothing in between could take it.
    if (!queue.empty()) queue.pop_front();
  } else {
    isAdding = false;
  }
}

void NotifyText::OnDisable() {
  if (msgCtrl) msgCtrl->text.clear();
  CancelCalls("OnActionFinished");
  // A toast can be disabled without its timer having run, so it is taken out of both lists here,
  // whatever its kind. After OnActionFinished there is nothing left to erase.
  std::erase_if(popupList, [this](const Handle<NotifyText>& t) { return !t || t.Get() == this; });
  std::erase_if(popup2List, [this](const Handle<NotifyText>& t) { return !t || t.Get() == this; });
  engine::Tweens::Kill(GetTransform());
  if (panel) engine::Tweens::Kill(panel->GetTransform());
}
