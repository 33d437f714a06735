/*
 * Keeps ordered lists of script listeners and calls them when a LuaLooper receives the engine's
 * frame callbacks. The state's core owns the beats, scripts reach them as globals, and the looper
 * finds them through a weak reference to the core. Listeners may change a list while it is raised,
 * so `raising_` postpones erasing until the outermost raise ends.
 */
#include "engine/lua/lua_beat.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/lua/lua_state.h"

namespace engine {

void LuaBeat::Add(LuaFunction listener, LuaRef self) {
  if (!listener) throw ArgumentError(name_ + ":Add takes a function");
  listeners_.push_back({std::move(listener), std::move(self)});
}

void LuaBeat::Remove(const LuaFunction& listener, const LuaRef& self) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
    return !l.removed && l.function == listener && l.self == self;
  });
  if (it == listeners_.end()) return;
  // Erasing during a raise would shift the indices: if A of A, B, C removed itself at index 0, B
  // would move there and the loop would go on to C.
  if (raising_)
    it->removed = true;
  else
    listeners_.erase(it);
}

void LuaBeat::Raise() {
  ++raising_;
  // Entries added during the raise lie past this count and wait for the next one. The list cannot
  // shrink below it meanwhile, as Remove and Clear only mark.
  const std::size_t count = listeners_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (listeners_[i].removed || !listeners_[i].function) continue;
    // Copies: a listener may add listeners and so move the list.
    const LuaFunction function = listeners_[i].function;
    const LuaRef self = listeners_[i].self;
    try {
      if (self)
        function.Call(self);
      else
        function.Call();
    } catch (const std::exception& e) {
      Log::Exception("{}: {}", name_, e.what());
    }
  }
  // A nested raise brings the counter from 2 to 1 and erases nothing, since the outer loop still
  // relies on its indices.
  if (--raising_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
}

void LuaBeat::Clear() {
  if (raising_) {
    for (Listener& l : listeners_) l.removed = true;
  } else {
    listeners_.clear();
  }
}

std::size_t LuaBeat::Count() const {
  return static_cast<std::size_t>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return !l.removed; }));
}

void LuaLooper::SetState(LuaState& lua) {
  core_ = lua.Core();
}

void LuaLooper::Raise(lua_detail::BeatKind kind) {
  // The lock keeps the core and its beats alive throughout the raise. Before SetState it yields
  // null and nothing runs.
  std::shared_ptr<lua_detail::Core> core = core_.lock();
  if (core && core->L && core->beats[kind]) core->beats[kind]->Raise();
}

namespace lua_detail {

void RegisterBeats(LuaState& lua) {
  LuaClass<LuaBeat>(lua, "Engine.LuaBeat")
      .Method("Add", [](LuaBeat& beat, LuaFunction listener) { beat.Add(std::move(listener)); })
      .Method("Add", [](LuaBeat& beat, LuaFunction listener,
                        LuaRef self) { beat.Add(std::move(listener), std::move(self)); })
      .Method("Remove", [](LuaBeat& beat, const LuaFunction& listener) { beat.Remove(listener); })
      .Method("Remove", [](LuaBeat& beat, const LuaFunction& listener, const LuaRef& self) {
        beat.Remove(listener, self);
      });
  // Indexed by BeatKind, so the order must match that enum.
  static constexpr const char* kNames[kBeatCount] = {"UpdateBeat", "LateUpdateBeat", "FixedUpdateBeat"};
  Core& core = *lua.Core();
  lua_State* L = lua.L();
  for (int kind = 0; kind < kBeatCount; ++kind) {
    core.beats[kind] = std::make_unique<LuaBeat>(kNames[kind]);
    LuaType<LuaBeat*>::Push(L, core.beats[kind].get());
    lua_setglobal(L, kNames[kind]);
  }
}

}  // namespace lua_detail
}  // namespace engine
