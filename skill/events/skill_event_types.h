#pragma once
// Makes the skill-event handler classes known to the type registry, from which the fight manager offers
// every registered type to the skill-event registry.

namespace Zal::Skill {

// Registers the skill library's types and the seventeen handler classes; calling it again changes nothing.
// Call it at start, before the fight manager is made.
void RegisterSkillEventTypes();

}  // namespace Zal::Skill
