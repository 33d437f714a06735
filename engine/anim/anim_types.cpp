/*
 * Registers the animation library's types with the type registry and the virtual camera shot with
 * the timeline's clip kinds, in one pass for the whole process.
 */
#include "engine/anim/anim_types.h"

#include <mutex>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_system.h"
#include "engine/anim/timeline.h"
#include "engine/anim/virtual_camera.h"
#include "engine/core/type_info.h"

namespace engine {

void RegisterAnimTypes() {
  static std::once_flag once;
  // Concurrent callers wait until the first has finished, so they return with the types
  // registered. If a registration throws, the flag stays unset and the next call runs the list
  // again.
  std::call_once(once, [] {
    TypeRegistry::Register<Animation>();
    TypeRegistry::Register<AnimationClip>();
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<Animator>();
    TypeRegistry::Register<AnimatorController>();
    TypeRegistry::Register<TimelineAsset>();
    TypeRegistry::Register<TimelineDirector>();
    TypeRegistry::Register<VirtualCamera>();
    TypeRegistry::Register<CameraOffsetExtension>();
    TypeRegistry::Register<TargetGroup>();
    TypeRegistry::Register<VirtualCameraBrain>();
    TypeRegistry::Register<ImpulseSource>();
    TimelineClipKinds::Register(VirtualCameraShot::kKind, &VirtualCameraShot::FromParameters);
  });
}

}  // namespace engine
