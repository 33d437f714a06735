#pragma once
// Makes the render library's kinds known: its component types to the type registry, its asset decoders to
// bundles and its built-in resource kinds to BuiltinResources.

namespace engine {

// Registers Camera, MeshRenderer and SkinnedMeshRenderer, the decoders of textures, sprite sheets, shaders
// and materials, and the built-in textures, sprites and materials; calling it again changes nothing.
// engine::RegisterEngineTypes calls it.
void RegisterRenderTypes();

}  // namespace engine
