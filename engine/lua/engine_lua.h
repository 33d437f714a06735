#pragma once
// The engine's own script-visible classes: scene objects, components and transforms (each at its type
// description's name, "Engine.SceneObject" and so on, and by its simple name).

namespace engine {

class LuaState;

// Binds them into `lua`, once per state; bases first, so every library's components find them.
void BindEngine(LuaState& lua);

}  // namespace engine
