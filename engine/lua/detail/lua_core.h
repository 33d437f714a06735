#pragma once
// Internals shared by the files of engine/lua: the core of a state (what outlives lua_close for the
// references that still point at it), the box that carries a C++ object in a Lua userdata, and the class
// records behind the binder. Nothing outside engine/lua uses this header directly.

#include <lua.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/lua/lua_loader.h"
#include "engine/routine/routine.h"

namespace engine {

class Component;
class LuaBeat;
class TypeInfo;

namespace lua_detail {

// A bound function that failed pushes its error message and returns this; its plain C wrapper raises the
// Lua error once every C++ object of the call is gone, so no unwinding crosses a C++ frame.
inline constexpr int kFailed = -1;

// Raises the message on top of the stack as a Lua error, prefixed with the calling script's position.
int RaiseError(lua_State* L);

struct OverloadSet;

struct ClassRecord {
  std::string name;                // the dotted script name, "Quillmore.IniFile"
  const void* key = nullptr;       // ClassKey<T>()
  const TypeInfo* type = nullptr;  // engine objects: their type description
  ClassRecord* base = nullptr;
  void* (*toBase)(void*) = nullptr;  // classes that are not engine objects: a pointer as the base's
  std::vector<ClassRecord*> derived;
  // Registry references: the instance metatable and the member tables it reads; the class table and the
  // tables of its static properties.
  int metatable = LUA_NOREF;
  int methods = LUA_NOREF;
  int getters = LUA_NOREF;
  int setters = LUA_NOREF;
  int classTable = LUA_NOREF;
  int staticGetters = LUA_NOREF;
  int staticSetters = LUA_NOREF;
  // Classes with properties (lua_class.cpp): the metatable of each object's own member table, and a weak
  // table of those member tables.
  int ownMembersMeta = LUA_NOREF;
  int ownMembers = LUA_NOREF;
  bool ownGetters = false;
};

// The userdata of every C++ object that scripts hold.
struct Box {
  static constexpr std::uint32_t kMagic = 0x7a72354c;
  std::uint32_t magic = kMagic;
  // Method look-ups through the class's metatable of a class with properties (lua_class.cpp).
  std::uint8_t classLookups = 0;
  const ClassRecord* record = nullptr;
  Handle<Object> object;        // engine objects: reads as none once destroyed
  void* ptr = nullptr;          // other classes: the object as the record's class
  std::shared_ptr<void> owner;  // other classes: set when scripts own or share the object

  // The object (an engine object as its Object*), or null once destroyed.
  void* Get() const { return record->type ? static_cast<void*>(object.Get()) : ptr; }
};

// The box at `index`, or null when the value is anything else. Inline: every method call checks its self.
inline Box* ToBox(lua_State* L, int index) {
  // A full userdata of a box's size with the mark; light userdata have no length.
  auto* box = static_cast<Box*>(lua_touserdata(L, index));
  if (!box || lua_objlen(L, index) != sizeof(Box)) return nullptr;
  return box->magic == Box::kMagic ? box : nullptr;
}

enum BeatKind { kUpdateBeat, kLateUpdateBeat, kFixedUpdateBeat, kBeatCount };

// Everything of a state that C++ keeps. References hold the core, so they can tell a closed state.
struct Core : std::enable_shared_from_this<Core> {
  Core();
  ~Core();

  lua_State* L = nullptr;  // null once closed
  std::vector<std::unique_ptr<ClassRecord>> records;
  std::unordered_map<const void*, ClassRecord*> byKey;
  // The overload sets of class members, which live as long as the state: made in blocks, their closures
  // point at them, and they are freed together once the state is closed (FreeMemberSets), with no
  // finalizer each. Their member names are copied into `names`.
  std::vector<std::unique_ptr<OverloadSet[]>> memberSets;
  std::size_t memberSetsUsed = 0;
  std::pmr::monotonic_buffer_resource names;
  // The traceback that the message handler took for the protected call that failed last.
  std::string traceback;
  int messageHandler = LUA_NOREF;

  LuaFileLoader loader;
  std::vector<std::string> searchPaths;

  // How many calls from C++ into Lua are running; the state cannot close under them.
  int depth = 0;
  // Bytes kept outside boxes handed out since the collector was last advanced for them (PushInstance).
  std::size_t externalBytes = 0;

  Handle<Component> routineHost;
  std::unordered_map<lua_State*, RoutineHandle> routines;

  std::array<std::unique_ptr<LuaBeat>, kBeatCount> beats;
};

// The core of the state that `L` (or one of its coroutines) belongs to.
Core* CoreOf(lua_State* L);

// Frees the class members' overload sets and their names, once the state is closed (lua_class.cpp).
void FreeMemberSets(Core& core);

// Pushes the message handler of protected calls: it keeps the message and records the traceback in the core.
void PushMessageHandler(lua_State* L, const Core& core);
// lua_pcall, counted in the core's depth. Every call from C++ into the state's code goes through here.
int CallProtected(lua_State* L, Core& core, int nargs, int nresults, int handler);

// After a failed protected call: throws LuaError with the message on top and the recorded traceback, the
// stack set back to `top`.
[[noreturn]] void ThrowCallError(lua_State* L, Core& core, int top);

// Script names are relative and stay below their folder: not empty, not absolute, no ".." part.
bool IsPlainRelative(std::string_view file);

// The default file loader over `folders` (LuaState::ReadFromSearchPaths).
std::optional<LuaChunk> ReadFromFolders(const std::vector<std::string>& folders, std::string_view name);

}  // namespace lua_detail
}  // namespace engine
