/*
 * Calls each library's registration function in a fixed order, once per process; threads that call
 * meanwhile wait until it has finished.
 */
#include "engine/startup/engine_types.h"

#include <mutex>

#include "engine/anim/anim_types.h"
#include "engine/asset/asset_types.h"
#include "engine/audio/audio_types.h"
#include "engine/pool/pool_types.h"
#include "engine/render/render_types.h"
#include "engine/tween/tween_types.h"
#include "engine/ui/ui_types.h"

namespace engine {

void RegisterEngineTypes() {
  static std::once_flag once;
  // Should one throw, the flag stays unset and the next call starts again from the first.
  std::call_once(once, [] {
    RegisterAssetTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    RegisterAnimTypes();
    RegisterPoolTypes();
    RegisterUiTypes();
    RegisterTweenTypes();
  });
}

}  // namespace engine
