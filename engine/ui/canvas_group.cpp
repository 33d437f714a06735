/*
 * Works out what the canvas groups at and above an object add up to: whether it may be interacted
 * with or hit by raycasts, and its alpha. The three queries share one upward walk; without any
 * enabled group they give true and 1.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Visits the enabled groups from `object` upwards until one ignores its parents; stops when visit is false.
template <typename F>
void ForEachGroup(const SceneObject* object, F&& visit) {
  for (const SceneObject* o = object; o; o = o->ParentObject()) {
    bool last = false;
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (!g->IsEnabled()) continue;
      if (!visit(*g)) return;
      // Checked after the whole object is visited, so its other enabled groups still count before
      // the parents are cut off.
      last = last || g->ignoreParentGroups;
    }
    if (last) return;
  }
}

}  // namespace

bool CanvasGroup::AllowsInteraction(const SceneObject* object) {
  bool allowed = true;
  // The assignment is also the visitor's result, so the first group that forbids it ends the walk.
  ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
  return allowed;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject* object) {
  bool allowed = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.blocksRaycasts; });
  return allowed;
}

float CanvasGroup::CombinedAlpha(const SceneObject* object) {
  float alpha = 1.0f;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    // Alphas multiply: 0.5 inside 0.5 gives 0.25.
    alpha *= g.alpha;
    return true;
  });
  return alpha;
}

}  // namespace engine
