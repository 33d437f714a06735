#pragma once
// The services that the libraries below the start-up composition take from above, through their slots
// (foundation/services/slot.h): the notice sink (ui's message boxes, tips and loading bar), the scene
// helper's pack-download state and particle switch, the facade's start-up commands, the sound manager's
// clip loads (the resource facade), the Lua host's bindings, the update controller's driver (the game
// manager), the screen-resolution reads and the main camera's blur of the user interface, and the fight's
// battle camera and effect-pool clear. Boot installs them before the first scene; tests that run start-up
// install them in their set-up.

namespace Brimwick {

// Installs every slot; a second call installs them anew.
void InstallStartUpServices();

}  // namespace Brimwick
