#include "core/core_lua.h"

#include <string_view>

#include "core/base.h"
#include "core/script/lua_manager.h"
#include "core/sound_manager.h"
#include "core/timer_manager.h"
#include "engine/lua/lua_state.h"
#include "foundation/paths/util.h"

namespace Brimwick {
namespace {

// Util's members that live with the host: script calls by name and the memory clean.
void BindScriptCalls(engine::LuaState& lua) {
  using engine::LuaRef;
  engine::LuaClass<Util>(lua, "Brimwick.Util")
      .Static("CallMethod", [](std::string_view m, std::string_view f) { Util::CallMethod(m, f); })
      .Static("CallMethod",
              [](std::string_view m, std::string_view f, LuaRef a) { Util::CallMethod(m, f, a); })
      .Static("CallMethod", [](std::string_view m, std::string_view f, LuaRef a,
                               LuaRef b) { Util::CallMethod(m, f, a, b); })
      .Static("CallMethod", [](std::string_view m, std::string_view f, LuaRef a, LuaRef b,
                               LuaRef c) { Util::CallMethod(m, f, a, b, c); })
      .Static("ClearMemory", &Util::ClearMemory);
}

// Named timers on scene objects; the callback is a script function (nil: an empty one).
void BindTimers(engine::LuaState& lua) {
  engine::LuaClass<TimerManager>(lua)
      .Method("AddTimer", &TimerManager::AddTimer)
      .Method("RemoveTimer", &TimerManager::RemoveTimer)
      .Method("AddRepeatingTimer", &TimerManager::AddRepeatingTimer)
      .Method("RemoveRepeatingTimer", &TimerManager::RemoveRepeatingTimer)
      // The callback type made from a script function, for scripts that build one before passing it.
      .Static("UpdateFunc", [](UpdateFunc func) {
        if (!func) throw engine::ArgumentError("UpdateFunc needs a function");
        return func;
      });
}

// Music and sounds. Overloads differ by argument count or Lua type; SetActiveLayer takes the layer as a
// number, so its two forms are one here.
void BindSound(engine::LuaState& lua) {
  engine::LuaEnum<SoundType>(lua, "Brimwick.SoundType")
      .Value("None", SoundType::None)
      .Value("BGM", SoundType::BGM)
      .Value("SKILL", SoundType::SKILL)
      .Value("TALK", SoundType::TALK)
      .Value("UI", SoundType::UI)
      .Value("EFFECT", SoundType::EFFECT)
      .Value("Story", SoundType::Story)
      .Value("Evenything", SoundType::Evenything);
  using S = SoundManager;
  using engine::LuaOverload;
  using engine::Vector3;
  using std::string;
  engine::LuaClass<S>(lua)
      .Method("AddAudioCompatible", &S::AddAudioCompatible)
      .Method("CanPlayBackSound", &S::CanPlayBackSound)
      .Method("PlayBGM", &S::PlayBGM)
      .Method("CanPlaySoundEffect", &S::CanPlaySoundEffect)
      .Method("PlaySkillSound", &S::PlaySkillSound)
      .Method("PlaySound", LuaOverload<const string&, float, bool>(&S::PlaySound))
      .Method("PlaySound", LuaOverload<const string&, float, float, bool>(&S::PlaySound))
      .Method("PlaySound", LuaOverload<const string&, SoundType, float, float, bool>(&S::PlaySound))
      .Method("PlayEffectSound", &S::PlayEffectSound)
      .Method("PlayTalkSound", &S::PlayTalkSound)
      .Method("PlayButtonDownSound", &S::PlayButtonDownSound)
      .Method("PlayUISound", &S::PlayUISound)
      .Method("ChangeMusicVolume", &S::ChangeMusicVolume)
      .Method("ChangeSoundVolume", &S::ChangeSoundVolume)
      .Method("CloseSound", &S::CloseSound)
      .Method("StopBGM", &S::StopBGM)
      .Method("PauseMusic", &S::PauseMusic)
      .Method("ReplayMusic", &S::ReplayMusic)
      .Method("StopEffectSound", LuaOverload<const string&, SoundType>(&S::StopEffectSound))
      .Method("StopEffectSound", LuaOverload<>(&S::StopEffectSound))
      .Method("StopSound", LuaOverload<SoundType>(&S::StopSound))
      .Method("StopSound", LuaOverload<const string&>(&S::StopSound))
      .Method("StopSound", LuaOverload<const string&, SoundType>(&S::StopSound))
      .Method("IsPlaying", &S::IsPlaying)
      .Method("IsActiveLayer", &S::IsActiveLayer)
      .Method("SetActiveLayer", &S::SetActiveLayer)
      .Method("LastBgmDown", &S::LastBgmDown)
      .Method("Clear", &S::Clear)
      .Property("SoundLayer", &S::SoundLayer);
}

}  // namespace

void BindCore(engine::LuaState& lua) {
  // The managers' base: scripts see it with no members of its own.
  engine::LuaClass<Base>{lua};
  // Views too (the script-bound behaviours derive from it); no members of its own either.
  engine::LuaClass<View>{lua};
  BindScriptCalls(lua);
  BindTimers(lua);
  BindSound(lua);
}

}  // namespace Brimwick
