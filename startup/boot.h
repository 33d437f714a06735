#pragma once
// The application's boot: the types that templates and bundles may name, the start-up scenes, and the
// load of the first scene, "StartScene". The frames that follow carry start-up on: the start scene opens
// the update scene, whose controller starts the facade and its managers, and the game manager takes it
// from the server information to the scripts. The executable and the boot test share it.

namespace Brimwick {

// Installs the start-up services, registers the types and the start-up scenes and queues the load of the
// start scene for the next frame. False (logged) when the start scene cannot be loaded.
bool BootApplication();

}  // namespace Brimwick
