/*
 * Finds the one-parameter PlayUISound among the manager's described methods and invokes it with
 * the name wrapped in a Value.
 */
#include "ui/widgets/ui_sounds.h"

#include <string>

#include "core/facade.h"
#include "core/sound_manager.h"
#include "engine/core/engine.h"

Brimwick::SoundManager* UISounds::Manager() {
  return Brimwick::AppFacade::Instance().GetManager<Brimwick::SoundManager>();
}

bool UISounds::Play(Brimwick::SoundManager* manager, std::string_view name) {
  if (!manager) return false;
  const engine::MethodInfo* play = manager->GetType().FindMethod("PlayUISound", 1);
  if (!play) return false;
  const engine::Value argument{std::string(name)};
  engine::Engine::Get().Guard(manager, "PlayUISound", [&] { play->invoke(*manager, {&argument, 1}); });
  // True means the call was made, not that a sound was heard: its outcome is not looked at.
  return true;
}
