#pragma once
// The foundation's script-visible classes, bound under their script names: Config.User_Config with its
// records RoleInfo and ServerInfo, Quillmore.IniFile, Quillmore.MD5, Brimwick.AppConst, Brimwick.Util (and
// Engine.HttpRequest, which Util.MakeWebRequest hands out), EngineTools and SceneHelper.

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindFoundation(engine::LuaState& lua);

}  // namespace Brimwick
