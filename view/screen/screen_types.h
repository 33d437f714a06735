#pragma once
// The screen effects' component types, for scene data to name, and the panel manager's blur.

// Registers the effect types, once per process.
void RegisterScreenTypes();
// Lets the panel manager blur the main camera behind full-window panels through AfterScreenManager.
void InstallFullWindowBlur();
