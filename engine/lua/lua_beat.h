#pragma once
// The per-frame beats of scripts: the global events "UpdateBeat", "LateUpdateBeat" and "FixedUpdateBeat",
// raised by a LuaLooper component on the engine's update, late update and fixed step.
//
//   UpdateBeat:Add(fn)          -- fn() every frame
//   UpdateBeat:Add(fn, obj)     -- fn(obj) every frame: a method listener
//   UpdateBeat:Remove(fn, obj)  -- the first listener added with the same function and object
//
// Listeners run in the order they were added. One added while the beat is raised runs from the next raise
// on; one removed while it is raised does not run again, even in that raise. A listener's error is logged
// with its traceback and the others still run.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/lua/lua_ref.h"

namespace engine {

class LuaState;

class LuaBeat {
 public:
  explicit LuaBeat(std::string name) : name_(std::move(name)) {}

  void Add(LuaFunction listener, LuaRef self = {});
  void Remove(const LuaFunction& listener, const LuaRef& self = {});
  // Calls every listener; errors are logged, never thrown.
  void Raise();
  void Clear();
  std::size_t Count() const;
  const std::string& Name() const { return name_; }

 private:
  struct Listener {
    LuaFunction function;
    LuaRef self;
    bool removed = false;
  };
  std::string name_;
  std::vector<Listener> listeners_;
  int raising_ = 0;
};

// Gives a state's scripts their beats, from the frame after it is given the state.
class LuaLooper : public Component {
  ZR5_TYPE(LuaLooper, Component, "Engine.LuaLooper")

 public:
  void SetState(LuaState& lua);

  void OnUpdate() override { Raise(lua_detail::kUpdateBeat); }
  void OnLateUpdate() override { Raise(lua_detail::kLateUpdateBeat); }
  void OnFixedStep() override { Raise(lua_detail::kFixedUpdateBeat); }

 private:
  void Raise(lua_detail::BeatKind kind);
  std::weak_ptr<lua_detail::Core> core_;
};

namespace lua_detail {
void RegisterBeats(LuaState& lua);
}

}  // namespace engine
