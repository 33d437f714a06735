#pragma once
// The full memory clean that the bundle manager runs at every bundle-cache clear and every 600 s of scaled
// time: the engine's unload of unreferenced assets, then a full Lua collection. The Lua host lives in core/,
// which builds on this library, so the application hands the collection over at start:
//
//   Quillmore::Resources::SetLuaCollection([] { /* the Lua manager's LuaGC */ });
//
// Until then the clean is the engine's unload alone.

#include <functional>

namespace Quillmore::Resources {

// Sets the collection that follows the engine's unload; none removes it. Main thread only.
void SetLuaCollection(std::function<void()> collect);
// engine::Resources::UnloadUnusedAssets(), then the Lua collection when one is set.
void ClearMemory();

}  // namespace Quillmore::Resources
