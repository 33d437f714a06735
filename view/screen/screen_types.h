#pragma once
// The screen effects' component types, for scene data to name, and the blur behind full-window panels.

// Registers the effect types, once per process.
void RegisterScreenTypes();
// Turns the blur of the main camera on or off through AfterScreenManager: the panel manager's blur behind
// full-window panels, which the start-up composition installs.
void BlurMainCamera(bool on);
