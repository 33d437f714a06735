#pragma once
// Registers the camera's component types for templates and scripts. Once per process. (The start-up
// composition makes the camera manager's singleton the fight's battle camera, FightCamera::provider.)

void RegisterCameraTypes();
