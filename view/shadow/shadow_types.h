#pragma once
// Makes the projector-shadow components known (LightFace, ProjectorCamera, ShadowDummy), so scenes and
// the projectors' shadow quads can carry them.

// Registers them; calling it again changes nothing.
void RegisterShadowTypes();
