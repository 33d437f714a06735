/*
 * Makes the camera components known to the type registry and teaches the timeline loader to build
 * impulse clips from their data. It has to run before templates, scripts or timelines that name
 * these types are loaded.
 */
#include "view/camera/camera_types.h"

#include <memory>
#include <mutex>
#include <string>

#include "engine/anim/anim_types.h"
#include "engine/core/type_info.h"
#include "view/camera/camera_controller.h"
#include "view/camera/camera_manager.h"
#include "view/camera/fov_scale.h"
#include "view/camera/scale_frame_time.h"
#include "view/camera/vistrel_impulse.h"

void RegisterCameraTypes() {
  // The flag is shared by all calls, so repeated or concurrent ones register once.
  static std::once_flag once;
  std::call_once(once, [] {
    engine::RegisterAnimTypes();
    engine::TypeRegistry::Register<CameraManager>();
    engine::TypeRegistry::Register<CameraController>();
    engine::TypeRegistry::Register<ShakeCamera>();
    engine::TypeRegistry::Register<GetDirection>();
    engine::TypeRegistry::Register<CaluLightPos>();
    engine::TypeRegistry::Register<FovScale>();
    engine::TypeRegistry::Register<ScaleFrameTime>();
    // Timeline data names the impulse clip with the exposed name of its source.
    engine::TimelineClipKinds::Register(
        "Vistrel.Timeline.VistrelImpulse",
        [](const engine::Value::List& parameters) -> std::shared_ptr<engine::PlayableAsset> {
          // The size is tested before the element is read; anything but exactly one string yields
          // no clip.
          const std::string* name = parameters.size() == 1 ? parameters[0].Ptr<std::string>() : nullptr;
          if (!name) return nullptr;
          auto clip = std::make_shared<Vistrel::Timeline::VistrelImpulse>();
          clip->ImpulseSource.exposedName = *name;
          return clip;
        });
  });
}
