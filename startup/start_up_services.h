#pragma once
// The services that the libraries below the start-up composition take from above: the notice sink (ui's
// message boxes, tips and loading bar), the sound manager's clip loads (the resource facade), the facade's
// start-up commands, and the Lua host's state hooks (every library's bindings, and the network layer's door
// to the scripts while a state lives). Boot installs them before the first scene; tests that run start-up
// install them in their set-up.

namespace Brimwick {

// Installs the services; a second call installs them anew.
void InstallStartUpServices();

}  // namespace Brimwick
