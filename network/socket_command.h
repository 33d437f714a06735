#pragma once
// The "DispatchMessage" command: hands one network event, the (code, buffer) pair the network manager sends
// as the body, to the scripts' Network.OnSocket(code, buffer).

#include <memory>
#include <utility>

#include "core/facade.h"
#include "network/byte_buffer.h"

namespace Brimwick {

// The body of a "DispatchMessage" notification.
using SocketEvent = std::pair<int, std::shared_ptr<ByteBuffer>>;

class SocketCommand : public ControllerCommand {
 public:
  static constexpr const char* NetworkOnSocket = "Network.OnSocket";

  // Without a body nothing happens; without the scripts the error "Main Lua is null!" is logged. A script
  // error reaches the caller as an exception.
  void Execute(const IMessage& message) override;
};

}  // namespace Brimwick
