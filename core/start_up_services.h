#pragma once
// The services that the libraries below the start-up composition take from above: the notice sink (ui's
// message boxes, tips and loading bar). Boot installs them before the first scene; tests that run start-up
// install them in their set-up.

namespace Brimwick {

// Installs the services; a second call installs them anew.
void InstallStartUpServices();

}  // namespace Brimwick
