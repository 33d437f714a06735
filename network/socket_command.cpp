#include "network/socket_command.h"

#include "engine/log/log.h"
#include "network/network_scripts.h"

namespace Brimwick {

void SocketCommand::Execute(const IMessage& message) {
  if (!message.Body().has_value()) return;
  const auto* event = std::any_cast<SocketEvent>(&message.Body());
  if (!event) {
    engine::Log::Error("DispatchMessage: the body is not a network event");
    return;
  }
  // A copy: the handler may uninstall the scripts while it runs.
  auto onSocket = NetworkScripts::Current().onSocket;
  if (!onSocket) {
    engine::Log::Error("Main Lua is null!");
    return;
  }
  onSocket(event->first, event->second);
}

}  // namespace Brimwick
