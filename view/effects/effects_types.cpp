/*
 * Registers the effect components with the type registry in a single pass that runs once per
 * process, however many callers ask for it.
 */
#include "view/effects/effects_types.h"

#include <mutex>

#include "engine/core/type_info.h"
#include "view/effects/effect_lifetime.h"
#include "view/effects/particle_lod.h"
#include "view/effects/particle_prefab_loader.h"
#include "view/effects/render_components.h"

void RegisterEffectsTypes() {
  static std::once_flag once;
  // Callers on other threads wait here until the first pass has finished, so each one returns with
  // every type registered. A component with a Describe that templates should carry needs its own
  // line in this list.
  std::call_once(once, [] {
    engine::TypeRegistry::Register<SetRenderSortingOrder>();
    engine::TypeRegistry::Register<SM_rotateThis>();
    engine::TypeRegistry::Register<ScaleTexcoord>();
    engine::TypeRegistry::Register<Transparent>();
    engine::TypeRegistry::Register<uv_d>();
    engine::TypeRegistry::Register<uv_l>();
    engine::TypeRegistry::Register<AutoDestroy>();
    engine::TypeRegistry::Register<ParticleAutoDestroy>();
    engine::TypeRegistry::Register<ParticleParentAutoDestroy>();
    engine::TypeRegistry::Register<ParticleDieDeal>();
    engine::TypeRegistry::Register<ParticleSpeedDeal>();
    engine::TypeRegistry::Register<ParticlesSize>();
    engine::TypeRegistry::Register<ParticleQualityControl>();
    engine::TypeRegistry::Register<ParticleControl>();
    engine::TypeRegistry::Register<SceneEffectScript>();
    engine::TypeRegistry::Register<ParticlePrefabLoader>();
    engine::TypeRegistry::Register<ParticleCache>();
  });
}
