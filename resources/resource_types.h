#pragma once
// The one place where the resources library makes its component types nameable (templates, scripts).

namespace Quillmore::Resources {

// Registers the engine's own types (engine::RegisterEngineTypes) and the three bundle watchers, the model
// loader and PrefabInstance with the type registry; calling it again changes nothing. The app calls it at
// start; the bundle manager calls it when it is created. The bundle manager itself is not nameable: templates
// must not make a second one.
void RegisterTypes();

}  // namespace Quillmore::Resources
