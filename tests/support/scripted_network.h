#pragma once
// The scripts as the network layer meets them, for its tests and benchmarks: the facade's Lua host runs a
// Main.lua whose Network.OnSocket, Network.Start and Network.Unload hand what they get to functions of the
// test. Close() closes the script state, after which events reach no script, as in a game without one.
// The host lives in a temporary package of its own; main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/core_lua.h"
#include "core/facade.h"
#include "core/script/lua_manager.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_class.h"
#include "engine/lua/lua_state.h"
#include "foundation/config/app_const.h"
#include "foundation/foundation_lua.h"
#include "network/byte_buffer.h"
#include "network/network_lua.h"
#include "support/temp_package.h"

namespace zr5::test {

class ScriptedNetwork {
 public:
  // Network.OnSocket(code, buffer). What it throws comes back from the script call as a script error.
  std::function<void(int code, const std::shared_ptr<Brimwick::ByteBuffer>& buffer)> onSocket;
  // Network.Start and Network.Unload, by their dotted names.
  std::function<void(const std::string& name)> called;

  ScriptedNetwork() {
    Brimwick::AppConst::LuaBundleMode = false;
    package_.Folder().Write("package/Brimwick/Lua/Main.lua", R"(
      function Main() end
      Network = {}
      function Network.OnSocket(code, buffer) Probe.OnSocket(code, buffer) end
      function Network.Start() Probe.Called("Network.Start") end
      function Network.Unload() Probe.Called("Network.Unload") end
    )");
    Brimwick::LuaManager::stateHooks.Install({.bind = [this](engine::LuaState& lua) {
      engine::BindEngine(lua);
      Brimwick::BindFoundation(lua);
      Brimwick::BindCore(lua);
      Brimwick::BindNetwork(lua);
      engine::LuaClass<ScriptedNetwork>(lua, "Probe")
          .Static("OnSocket",
                  [this](int code, std::shared_ptr<Brimwick::ByteBuffer> buffer) {
                    if (onSocket) onSocket(code, buffer);
                  })
          .Static("Called", [this](std::string name) {
            if (called) called(name);
          });
    }});
    Brimwick::LuaManager* host = Brimwick::AppFacade::Instance().AddManager<Brimwick::LuaManager>();
    host->InitStart(nullptr);
    host_ = host;
  }
  ScriptedNetwork(const ScriptedNetwork&) = delete;
  ScriptedNetwork& operator=(const ScriptedNetwork&) = delete;

  // The script state goes; the host stays, without one.
  void Close() {
    if (Brimwick::LuaManager* host = host_.Get()) host->Close();
  }
  engine::LuaState* Lua() const { return host_ ? host_->mainLua() : nullptr; }

 private:
  TempPackage package_;
  engine::Handle<Brimwick::LuaManager> host_;
};

}  // namespace zr5::test
