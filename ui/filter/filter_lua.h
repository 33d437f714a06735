#pragma once
// The word filter's script surface: SensitiveWordLogic with Instance, DestroySelf and GetInstance, its
// checks, filter, GetSpellCode and the list edits (word lists as script arrays of texts or numbers).

namespace engine {
class LuaState;
}

namespace Brimwick {

void BindFilter(engine::LuaState& lua);

}  // namespace Brimwick
