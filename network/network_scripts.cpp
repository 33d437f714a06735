#include "network/network_scripts.h"

namespace Brimwick {
namespace {

NetworkScripts& Slot() {
  static NetworkScripts scripts;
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
