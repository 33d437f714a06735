#pragma once
// The effects' script surface: AutoDestroy (InvokeAutoDestroy, Action, lifetime, onDestroyCallback,
// cachePool).

namespace engine {
class LuaState;
}

// Binds the classes into `lua`, once per state.
void BindEffects(engine::LuaState& lua);
