#pragma once
// The shader property sets' script surface: ShaderManager (Instance, both forms of LoadPropertys and of
// SetMaterialProperty), ShaderAsset with its read-only sets and the enumerations ShaderAsset.EntityType and
// ShaderAsset.PropertyType.

namespace engine {
class LuaState;
}

// Binds the classes into `lua`, once per state.
void BindShading(engine::LuaState& lua);
