#pragma once
// Makes the tween library's component type nameable.

namespace engine {

// Registers TweenRunner with the type registry; calling it again changes nothing. RegisterEngineTypes calls
// it at start.
void RegisterTweenTypes();

}  // namespace engine
