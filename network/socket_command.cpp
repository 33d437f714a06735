/*
 * Unpacks a network event from the message body and passes its code and buffer to the script
 * handler, if one is defined.
 */
#include "network/socket_command.h"

#include "core/script/lua_manager.h"
#include "engine/log/log.h"
#include "engine/lua/lua_state.h"

namespace Brimwick {

void SocketCommand::Execute(const IMessage& message) {
  if (!message.Body().has_value()) return;
  // The pointer form of any_cast yields null on a mismatch instead of throwing; the body must hold
  // exactly SocketEvent.
  const auto* event = std::any_cast<SocketEvent>(&message.Body());
  if (!event) {
    engine::Log::Error("DispatchMessage: the body is not a network event");
    return;
  }
  LuaManager* host = AppFacade::Instance().GetManager<LuaManager>();
  engine::LuaState* lua = host ? host->mainLua() : nullptr;
  if (!lua) {
    engine::Log::Error("Main Lua is null!");
    return;
  }
  // Held while it runs: the handler may close the state it belongs to.
  engine::LuaFunction onSocket = lua->GetFunction(NetworkOnSocket, false);
  if (onSocket) onSocket.Call(event->first, event->second);
}

}  // namespace Brimwick
