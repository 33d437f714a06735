/*
 * Reaches the battle camera through a replaceable provider, which by default yields no camera.
 */
#include "fight/fight_camera.h"

foundation::Slot<FightCamera::Provider> FightCamera::provider{"FightCamera.provider",
                                                              []() -> FightCamera* { return nullptr; }};

FightCamera* FightCamera::Get() {
  return provider.Get()();
}
