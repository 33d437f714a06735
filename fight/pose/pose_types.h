#pragma once
// Makes the pose library's kinds known: its component and asset types to the type registry and the pose
// clip decoder to bundles.

namespace QV::Ostrel {

// Registers the engine's types, AniPlayer, AniClip, RoleAction, AnimatorPlayEnd and AnimatorFrameSet, and
// the decoder of pose clip entries; calling it again changes nothing. Call it at start, before bundles
// with models load.
void RegisterPoseTypes();

}  // namespace QV::Ostrel
