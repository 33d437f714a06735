#pragma once
// NetworkScripts: the one door from the network layer to the scripts. The Lua host installs it once its main
// script state is up and uninstalls it when the state goes. While nothing is installed, events reach no
// script (the socket command logs "Main Lua is null!") and Network.Start / Network.Unload do nothing.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "network/byte_buffer.h"

namespace Brimwick {

struct NetworkScripts {
  // Network.OnSocket(code, buffer), called in protected mode. A script error comes back as an exception
  // (anything derived from std::exception); the network manager's fixed step catches and logs it, and the
  // events still queued wait for the next step. A missing function is the host's to log; nothing is called.
  std::function<void(int code, const std::shared_ptr<ByteBuffer>& buffer)> onSocket;
  // Calls the global script function "<module>.<func>" with no arguments, as Util.CallMethod does
  // (Network.Start, Network.Unload). A missing function does nothing; a script error comes back as an
  // exception to the caller.
  std::function<void(const std::string& module, const std::string& func)> callMethod;

  static void Install(NetworkScripts scripts);
  static void Uninstall();
  static const NetworkScripts& Current();
};

}  // namespace Brimwick
