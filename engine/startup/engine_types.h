#pragma once
// The one place where the engine's libraries are made known together: each library registers its own
// component types, asset decoders and built-in resource kinds in a function of its own, and this calls
// them all. A static library's unreferenced initialisers never run, so registration is this explicit call,
// made at start before bundles, templates or scripts name an engine type.

namespace engine {

// Registers the types and decoders of the asset, render, audio, animation, pool, UI and tween libraries
// (RegisterAssetTypes, RegisterRenderTypes, RegisterAudioTypes, RegisterAnimTypes, RegisterPoolTypes,
// RegisterUiTypes, RegisterTweenTypes); calling it again changes nothing. Libraries above the engine call it
// from their own registration.
void RegisterEngineTypes();

}  // namespace engine
