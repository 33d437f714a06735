#include "engine/anim/animator.h"

#include "engine/core/scene_object.h"

namespace engine {

bool RestoreTransformHierarchy(SceneObject* object) {
  Animator* animator = object ? object->GetComponent<Animator>() : nullptr;
  if (!animator) return false;
  if (!animator->hasTransformHierarchy && animator->canRestoreTransformHierarchy)
    animator->hasTransformHierarchy = true;
  return animator->hasTransformHierarchy;
}

}  // namespace engine
