#pragma once
// Makes the types the asset library builds on its own nameable in templates and data assets.

namespace engine {

// Registers the transform and the data asset base with the type registry; calling it again changes
// nothing. Template and data-asset decoding call it before their first build; the types of the libraries
// above come with engine::RegisterEngineTypes (engine/startup/engine_types.h).
void RegisterAssetTypes();

}  // namespace engine
