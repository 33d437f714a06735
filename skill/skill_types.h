#pragma once
// Makes the skill library's kinds known to the type registry.

namespace Zal::Skill {

// Registers the pose library's types and SkillPlayer_TBS (hero model templates carry it); calling it again
// changes nothing. Call it at start, before bundles with hero models load.
void RegisterSkillTypes();

}  // namespace Zal::Skill
