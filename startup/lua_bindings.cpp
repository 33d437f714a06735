/*
 * Builds one Lua chunk of global aliases and runs it after the classes of the libraries have been
 * bound. BindAll calls the binders on a single Lua state, then SetSimpleNames turns the table of
 * name and path pairs into assignments that Lua resolves at run time. The aliases therefore depend
 * on the binders having already filled tables such as Brimwick, Quillmore and Config in the same
 * state.
 */
#include "startup/lua_bindings.h"

#include <string>
#include <string_view>

#include "core/core_lua.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "fight/fight_lua.h"
#include "foundation/foundation_lua.h"
#include "network/account/account_lua.h"
#include "network/network_lua.h"
#include "network/platform/platform_lua.h"
#include "resources/resources_lua.h"
#include "skill/template/template_lua.h"
#include "startup/debug/debug_lua.h"
#include "startup/scenes/scenes_lua.h"
#include "startup/startup_lua.h"
#include "ui/ui_lua.h"
#include "view/camera/camera_lua.h"
#include "view/effects/effects_lua.h"
#include "view/screen/screen_lua.h"
#include "view/shading/shading_lua.h"

namespace Brimwick {
namespace {

// Classes scripts reach by their simple names. A name that a script or another class already holds is
// left alone.
constexpr std::pair<std::string_view, std::string_view> kSimpleNames[] = {
    {"Util", "Brimwick.Util"},
    {"AppConst", "Brimwick.AppConst"},
    {"IniFile", "Quillmore.IniFile"},
    {"MD5", "Quillmore.MD5"},
    {"ByteBuffer", "Brimwick.ByteBuffer"},
    {"NetworkManager", "Brimwick.NetworkManager"},
    {"Protocal", "Brimwick.Protocal"},
    {"User_Config", "Config.User_Config"},
    {"ResourceManager", "Quillmore.Resources.ResourceManager"},
    {"ALoadOperation", "Quillmore.Resources.ALoadOperation"},
    {"LoadDelayAsync", "Quillmore.Resources.LoadDelayAsync"},
    {"LoadStageAsync", "Quillmore.Resources.LoadStageAsync"},
    {"CachePoolAsync", "Quillmore.PoolCache.CachePoolAsync"},
    {"CacheControl", "Quillmore.PoolCache.CacheControl"},
    {"CacheManager", "Quillmore.PoolCache.CacheManager"},
    {"MessageBox", "Quillmore.MessageBox.MessageBox"},
    {"DialogResult", "Quillmore.MessageBox.DialogResult"},
    {"MessageBoxButtons", "Quillmore.MessageBox.MessageBoxButtons"},
    {"GameManager", "Brimwick.GameManager"},
    {"LuaHelper", "Brimwick.LuaHelper"},
    {"LuaBehaviour", "Brimwick.LuaBehaviour"},
    {"SceneStageManager", "Brimwick.SceneStageManager"},
    {"LoadingType", "Brimwick.LoadingType"},
    {"PreLoadingScene", "Brimwick.PreLoadingScene"},
    {"SoundManager", "Brimwick.SoundManager"},
    {"SoundType", "Brimwick.SoundType"},
    {"TimerManager", "Brimwick.TimerManager"},
    {"UpdateScene", "Brimwick.UpdateScene"},
    {"PreLoginScene", "Brimwick.PreLoginScene"},
    {"ExternalTextureReader", "Brimwick.ExternalTextureReader"},
};

// The pair {"Util", "Brimwick.Util"} becomes the line "Util = Util or Brimwick.Util". Lua reads
// the right side of "or" when the global is nil or false, so a name already in use never has its
// path looked up.
void SetSimpleNames(engine::LuaState& lua) {
  std::string chunk;
  for (auto [name, path] : kSimpleNames)
    chunk += std::string(name) + " = " + std::string(name) + " or " + std::string(path) + "\n";
  // All aliases run as one chunk, so a Lua error in one line leaves the lines after it unexecuted.
  lua.DoString(chunk, "=bindings");
}

}  // namespace

// A new library's binder belongs among these calls, with a row in kSimpleNames if scripts should
// also use a short name.
void BindAll(engine::LuaState& lua) {
  engine::BindEngine(lua);
  BindFoundation(lua);
  BindNetwork(lua);
  BindPlatform(lua);
  BindAccount(lua);
  BindResources(lua);
  BindUi(lua);
  BindFight(lua);
  BindSkillTemplate(lua);
  BindShading(lua);
  BindCamera(lua);
  BindScreen(lua);
  BindEffects(lua);
  BindCore(lua);
  BindScenes(lua);
  BindStartUp(lua);
  BindDebug(lua);
  // Must stay last: a path whose outer table does not exist yet raises a Lua error when it is
  // indexed.
  SetSimpleNames(lua);
}

}  // namespace Brimwick
