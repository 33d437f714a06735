#include "network/socket_command.h"

namespace Brimwick {

void SocketCommand::Execute(const IMessage& message) {
  // The event reaches the scripts once the Lua host and the message buffer exist.
  if (!message.Body().has_value()) return;
}

}  // namespace Brimwick
