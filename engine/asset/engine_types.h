#pragma once
// The one place where the engine makes its own types nameable (templates, data assets, scripts). Each
// library that adds component or data types keeps one such function of its own and calls it at start.

namespace engine {

// Registers the transform, the UI element types and the data asset base with the type registry; calling it
// again changes nothing. Template and data-asset decoding call it before their first build.
void RegisterEngineTypes();

}  // namespace engine
