#pragma once
// Makes the effect components known to the type registry, so that templates and scenes can carry them.

// Registers SetRenderSortingOrder, SM_rotateThis, ScaleTexcoord, Transparent, uv_d and uv_l; calling it
// again changes nothing. Call it at start, before templates with effects load.
void RegisterEffectsTypes();
