#pragma once
// The resources' script-visible classes, bound under their script names: the resource facade
// Quillmore.Resources.ResourceManager, the load operations ALoadOperation, LoadDelayAsync and LoadStageAsync
// (with the stage's entry record AsyncLoader), and the cache pools of Quillmore.PoolCache: CachePoolAsync,
// CacheControl and CacheManager; and the model display ModelLoader.

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindResources(engine::LuaState& lua);

}  // namespace Brimwick
