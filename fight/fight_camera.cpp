#include "fight/fight_camera.h"

#include <utility>

namespace {
FightCamera::Provider& TheProvider() {
  static FightCamera::Provider provider;
  return provider;
}
}  // namespace

void FightCamera::SetProvider(Provider provider) {
  TheProvider() = std::move(provider);
}

FightCamera* FightCamera::Get() {
  const Provider& provider = TheProvider();
  return provider ? provider() : nullptr;
}
