#pragma once
// Registers the camera's component types for templates and scripts, and makes the camera manager's
// singleton the fight's battle camera (FightCamera). Once per process.

void RegisterCameraTypes();
