#pragma once
// Makes the effect components known to the type registry, so that templates and scenes can carry them.

// Registers the small render components and the effects' lifetime, quality and level-of-detail components;
// calling it again changes nothing. Call it at start, before templates with effects load.
void RegisterEffectsTypes();
