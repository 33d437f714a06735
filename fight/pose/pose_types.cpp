/*
 * Makes all registrations of the pose library in a single guarded run, the engine's types first,
 * so that concurrent callers wait for that run to end and later ones return at once.
 */
#include "fight/pose/pose_types.h"

#include <mutex>

#include "engine/asset/asset.h"
#include "engine/asset/pose_clip_format.h"
#include "engine/core/type_info.h"
#include "engine/startup/engine_types.h"
#include "fight/pose/ani_clip.h"
#include "fight/pose/ani_player.h"
#include "fight/pose/dev_pose_part.h"
#include "fight/pose/role_action.h"

namespace QV::Ostrel {

void RegisterPoseTypes() {
  static std::once_flag once;
  // Should a registration throw, the flag stays unset and the next call runs the whole list again.
  std::call_once(once, [] {
    engine::RegisterEngineTypes();
    engine::TypeRegistry::Register<AniClip>();
    engine::TypeRegistry::Register<AniPlayer>();
    engine::TypeRegistry::Register<RoleAction>();
    engine::TypeRegistry::Register<Dev_PosePart>();
    engine::TypeRegistry::Register<AnimatorPlayEnd>();
    engine::TypeRegistry::Register<AnimatorFrameSet>();
    // A clip is named like its entry's file, extension included: the player finds "idle.QVAni".
    engine::AssetDecoders::Register(engine::AssetType::PoseClip, [](const engine::AssetSource& s) {
      const std::string& entry = s.entry.name;
      // "a/idle.QVAni" gives "idle.QVAni". Without a slash `rfind` returns npos, and adding 1
      // wraps to 0, which keeps the whole name.
      return AniClip::FromFile(engine::ReadPoseClip(s.bytes, s.What()), entry.substr(entry.rfind('/') + 1));
    });
  });
}

}  // namespace QV::Ostrel
