#pragma once
// Makes the spawn pool nameable in templates and scripts.

namespace engine {

// Registers SpawnPool with the type registry; calling it again changes nothing. engine::RegisterEngineTypes
// calls it.
void RegisterPoolTypes();

}  // namespace engine
