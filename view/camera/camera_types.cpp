#include "view/camera/camera_types.h"

#include <mutex>

#include "engine/anim/anim_types.h"
#include "engine/core/type_info.h"
#include "fight/fight_camera.h"
#include "view/camera/camera_controller.h"
#include "view/camera/camera_manager.h"
#include "view/camera/fov_scale.h"
#include "view/camera/scale_frame_time.h"

void RegisterCameraTypes() {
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
    // As the fight asks for the camera manager, the singleton is made on first use.
    FightCamera::SetProvider([]() -> FightCamera* { return CameraManager::Instance(); });
  });
}
