#pragma once
// The template skill's script-visible classes under their script names: CastSkill with its operations
// and skill kinds, Skill with its casting record and counts, SkillBase with the parts' shared members, and
// the parts (their template settings come from their type descriptions).

namespace engine {
class LuaState;
}

namespace Brimwick {

// Binds the classes into `lua`, once per state.
void BindSkillTemplate(engine::LuaState& lua);

}  // namespace Brimwick
