#pragma once
// The state-machine animation component, as far as code outside the animation system reaches it: whether
// its model keeps a transform per bone. A model may be imported with its bone hierarchy optimised away
// (the bones live only inside the animation system); code that needs the bone transforms asks for them to
// be restored.

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace engine {

class SceneObject;

class Animator : public Component {
  ZR5_TYPE(Animator, Component, "Engine.Animator")

 public:
  static void Describe(TypeBuilder<Animator>& t) {
    t.Field("hasTransformHierarchy", &Animator::hasTransformHierarchy)
        .Field("canRestoreTransformHierarchy", &Animator::canRestoreTransformHierarchy);
  }

  // False when the model's bone transforms were optimised away.
  bool hasTransformHierarchy = true;
  // Whether the optimised model kept what restoring its bone transforms needs.
  bool canRestoreTransformHierarchy = true;
};

// Restores the bone transforms of the animator on `object`: true when it has them afterwards, false when
// the object has no animator or its hierarchy cannot be restored.
bool RestoreTransformHierarchy(SceneObject* object);

}  // namespace engine
