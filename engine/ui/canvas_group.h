#pragma once
// Canvas groups: the alpha, interactivity and touch blocking of a whole subtree. Groups nest: their alphas
// multiply and any group that is not interactable (or does not block ray casts) makes its subtree so, up to
// a group that ignores its parents.

#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Component {
  ZR5_TYPE(CanvasGroup, Component, "Engine.UI.CanvasGroup")

 public:
  static void Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  }

  // 0 to 1 (default 1).
  float alpha = 1.0f;
  // Defaults true.
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // What the enabled groups at and above `object` allow.
  static bool AllowsInteraction(const SceneObject* object);
  static bool AllowsRaycasts(const SceneObject* object);
  static float CombinedAlpha(const SceneObject* object);
};

}  // namespace engine
