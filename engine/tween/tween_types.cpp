/*
 * Adds the component that advances tweens to the type registry.
 */
#include "engine/tween/tween_types.h"

#include "engine/tween/tween.h"

namespace engine {

void RegisterTweenTypes() {
  TypeRegistry::Register<TweenRunner>();
}

}  // namespace engine
