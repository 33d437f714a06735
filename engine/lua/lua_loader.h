#pragma once
// The script file loader: the one function through which the state reads a script by name, for
// LuaState::DoFile and for `require`. The host may replace it (script bundles); the default reads the
// search paths.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A script's bytes and the chunk name its messages carry ("@Logic/Game.lua" reads as "Logic/Game.lua:3:").
struct LuaChunk {
  std::string bytes;
  std::string chunkName;
};

// Given a script name as scripts use it ("Main.lua", "Logic/Game"; a `require` name has its dots turned
// into "/"), the script, or none when the loader does not have it. May throw; the error reaches the caller
// of DoFile, or the requiring script as a Lua error.
using LuaFileLoader = std::function<std::optional<LuaChunk>(std::string_view name)>;

}  // namespace engine
