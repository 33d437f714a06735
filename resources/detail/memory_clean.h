#pragma once
// The full memory clean of the bundle manager: the managed collection, the engine's unload of assets that
// nothing references, then a full Lua collection.

namespace Quillmore::detail {

// Unloads the unreferenced assets (engine::Resources::UnloadUnusedAssets). There is no managed collection
// to run in this runtime. The full Lua collection joins here once the Lua host offers Util::ClearMemory:
// this function then becomes a call of Brimwick::Util::ClearMemory().
void ClearMemory();

}  // namespace Quillmore::detail
