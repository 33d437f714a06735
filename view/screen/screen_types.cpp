/*
 * Registers the screen effect components with the type registry, and offers a one-argument switch
 * for the main camera's blur that fixes the effect kind and the camera use for the caller.
 */
#include "view/screen/screen_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "view/screen/after_screen_manager.h"
#include "view/screen/post_effects.h"
#include "view/screen/render_after_post.h"

void RegisterScreenTypes() {
  static std::once_flag once;
  // Concurrent first callers wait until the registration has finished, and later calls do nothing.
  std::call_once(once, [] {
    engine::TypeRegistry::Register<PostEffectBase>();
    engine::TypeRegistry::Register<GuassBlurEffect>();
    engine::TypeRegistry::Register<ColorAdjustEffect>();
    engine::TypeRegistry::Register<WaveEffect>();
    engine::TypeRegistry::Register<ScaleEffect>();
    engine::TypeRegistry::Register<RenderAfterPostEffect>();
    engine::TypeRegistry::Register<HightLightRenderAfterPost>();
  });
}

void BlurMainCamera(bool on) {
  AfterScreenManager::Instance()->EnableAfterScreen(AfterScreenManager::EventType::GuassBlur, on,
                                                    AfterScreenManager::EffectUseType::MainCamera);
}
