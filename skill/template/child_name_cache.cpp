/*
 * Looks up a descendant by exact object name through a list of handles kept per parent, keyed by
 * the instance id of the parent's object. A hit returns straight from the list, and a miss is
 * trusted when the whole list proved alive.
 */
#include "skill/template/child_name_cache.h"

#include <utility>

#include "engine/core/scene_object.h"

engine::Transform* ChildNameCache::Find(engine::Transform* parent, std::string_view name) {
  if (!parent) return nullptr;
  const int key = parent->GetSceneObject()->GetInstanceID();
  for (;;) {
    auto it = lists_.find(key);
    if (it == lists_.end()) {
      MakeRoom();
      Entry entry{engine::Handle<engine::Transform>(parent), {}};
      for (engine::Transform* t : parent->GetSceneObject()->GetComponentsInChildren<engine::Transform>())
        entry.list.emplace_back(t);
      it = lists_.emplace(key, std::move(entry)).first;
    }
    bool stale = false;
    for (const auto& handle : it->second.list) {
      engine::Transform* t = handle.Get();
      if (!t) {
        // A destroyed entry met before a match discards the list, since the wanted name may now
        // belong to a replacement object.
        stale = true;
        break;
      }
      if (t->GetSceneObject()->Name() == name) return t;
    }
    if (!stale) return nullptr;
    // A fresh list holds only live transforms, so the search ends on the next pass.
    lists_.erase(it);
  }
}

void ChildNameCache::MakeRoom() {
  if (lists_.size() < kMaxParents) return;
  std::erase_if(lists_, [](const auto& item) { return !item.second.parent; });
  if (lists_.size() >= kMaxParents) lists_.clear();
}
