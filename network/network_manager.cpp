#include "network/network_manager.h"

#include "core/script/lua_manager.h"

namespace Brimwick {

void NetworkManager::OnInit() { Util::CallMethod("Network", "Start"); }

void NetworkManager::Unload() { Util::CallMethod("Network", "Unload"); }

}  // namespace Brimwick
