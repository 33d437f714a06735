#include "network/network_scripts.h"

#include "engine/core/engine.h"

namespace Brimwick {
namespace {

NetworkScripts& Slot() {
  static NetworkScripts scripts;
  // The door belongs to the run whose script state installed it.
  static const bool resetRegistered =
      (engine::Engine::AddResetListener([] { scripts = NetworkScripts{}; }), true);
  (void)resetRegistered;
  return scripts;
}

}  // namespace

void NetworkScripts::Install(NetworkScripts scripts) {
  Slot() = std::move(scripts);
}

void NetworkScripts::Uninstall() {
  Slot() = NetworkScripts{};
}

const NetworkScripts& NetworkScripts::Current() {
  return Slot();
}

}  // namespace Brimwick
