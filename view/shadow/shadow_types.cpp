/*
 * Registers the component types once per process, even when several threads call; an exception
 * leaves the flag unset, so a later call retries.
 */
#include "view/shadow/shadow_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "view/shadow/light_face.h"
#include "view/shadow/projector_camera.h"
#include "view/shadow/shadow_dummy.h"

void RegisterShadowTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    engine::TypeRegistry::Register<LightFace>();
    engine::TypeRegistry::Register<ProjectorCamera>();
    engine::TypeRegistry::Register<ShadowDummy>();
  });
}
