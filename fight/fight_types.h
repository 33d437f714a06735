#pragma once
// Makes the fight's component types known to the type registry, so that unit templates, hero models and
// battle scenes built from bundles can carry them.

// Registers the unit, model holder, battle scene anchors, time-scale processor, pop-up label, head bar,
// pop-up canvas and anchor holder types (and the pose types below them); calling it again changes nothing.
void RegisterFightTypes();
