#pragma once
// Makes the fight's component types known to the type registry, so that unit templates, hero models and
// battle scenes built from bundles can carry them.

// Registers the unit, model holder, battle scene anchors, time-scale processor and pop-up label types (and
// the pose types below them); calling it again changes nothing.
void RegisterFightTypes();
