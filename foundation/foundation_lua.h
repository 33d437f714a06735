#pragma once
// The foundation's script-visible classes, bound under their script names: Quillmore.IniFile,
// Quillmore.MD5, Brimwick.AppConst and Brimwick.Util.

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindFoundation(engine::LuaState& lua);

}  // namespace Brimwick
