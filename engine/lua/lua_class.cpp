#include "engine/lua/lua_class.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/lua/lua_state.h"

namespace engine::lua_detail {
namespace {

constexpr const char* kSharedEqKey = "zr5.BoxEq";
// The registry key of the overload sets' metatable.
const char kOverloadSetMetaKey = 0;

int OverloadSetGc(lua_State* L);

// Pushes the overload sets' metatable, made on first need.
void PushOverloadSetMeta(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kOverloadSetMetaKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, OverloadSetGc);
  lua_setfield(L, -2, "__gc");
  lua_pushlightuserdata(L, const_cast<char*>(&kOverloadSetMetaKey));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// The overload set at `index`, told by its metatable, the table at `meta`; null for any other value.
OverloadSet* ToOverloadSet(lua_State* L, int index, int meta) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
  const bool same = lua_rawequal(L, -1, meta) != 0;
  lua_pop(L, 1);
  return same ? static_cast<OverloadSet*>(lua_touserdata(L, index)) : nullptr;
}

// The overload set behind the bound function at `index`, or null for any other value.
OverloadSet* SetOfFunction(lua_State* L, int index) {
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  if (!lua_tocfunction(L, index) || !lua_getupvalue(L, index, 1)) return nullptr;
  PushOverloadSetMeta(L);
  OverloadSet* set = ToOverloadSet(L, -2, lua_gettop(L));
  lua_pop(L, 2);
  return set;
}

// ---- function slots ----
//
// A bound function's closure finds its overload set in its upvalue, and reading an upvalue through the C
// API costs about as much as the rest of a short call. So the closures of class members take a C function
// of their own instead, one of a fixed number, which finds the set in a process-wide table by its number:
// a plain load. Sets are numbered while they live (freed by their collector) and go back to the upvalue
// once every number is taken. Each number belongs to one set of one state, so states on other threads
// never share one.

constexpr std::size_t kSlotCount = 4096;

std::array<std::atomic<const OverloadSet*>, kSlotCount> slotSets{};
std::mutex slotMutex;
std::vector<int> freeSlots;
std::size_t nextSlot = 0;

template <std::size_t N>
int SlotCall(lua_State* L) {
  const OverloadSet& set = *slotSets[N].load(std::memory_order_relaxed);
  return set.run(L, set);
}

template <std::size_t... N>
constexpr std::array<lua_CFunction, kSlotCount> SlotCalls(std::index_sequence<N...>) {
  return {&SlotCall<N>...};
}
constexpr std::array<lua_CFunction, kSlotCount> kSlotCalls =
    SlotCalls(std::make_index_sequence<kSlotCount>{});

// A number for `set`, or -1 when every number is taken.
int TakeSlot(const OverloadSet* set) {
  std::lock_guard lock(slotMutex);
  int slot = -1;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else if (nextSlot < kSlotCount) {
    slot = static_cast<int>(nextSlot++);
  } else {
    return -1;
  }
  slotSets[static_cast<std::size_t>(slot)].store(set, std::memory_order_relaxed);
  return slot;
}

void ReleaseSlot(int slot) {
  std::lock_guard lock(slotMutex);
  slotSets[static_cast<std::size_t>(slot)].store(nullptr, std::memory_order_relaxed);
  freeSlots.push_back(slot);
}

// The C function of closures that read their set from the upvalue: delegates, and class members once the
// numbers are all taken.
int UpvalueCall(lua_State* L) {
  const auto& set = *static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  return set.run(L, set);
}

int OverloadSetGc(lua_State* L) {
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, 1));
  if (set->slot >= 0) ReleaseSlot(set->slot);
  set->~OverloadSet();
  return 0;
}

OverloadSet* NewOverloadSet(lua_State* L, std::string name) {
  auto* set = new (lua_newuserdata(L, sizeof(OverloadSet))) OverloadSet();
  set->name = std::move(name);
  PushOverloadSetMeta(L);
  lua_setmetatable(L, -2);
  return set;
}

// Pops the overload set on top and pushes the closure that calls it: a numbered C function while numbers
// last. The set stays the upvalue either way: it lives as long as the closure, and AddFunction finds it
// there.
void PushSetClosure(lua_State* L, OverloadSet* set) {
  set->slot = TakeSlot(set);
  lua_pushcclosure(L, set->slot >= 0 ? kSlotCalls[static_cast<std::size_t>(set->slot)] : UpvalueCall, 1);
}

// An instance property's getter: a destroyed engine object's properties read nil.
int RunGetter(lua_State* L, const OverloadSet& set) {
  if (const Box* box = ToBox(L, 1); box && !box->Get()) return 0;
  return set.direct(L, set);
}

int RunSetter(lua_State* L, const OverloadSet& set) {
  if (const Box* box = ToBox(L, 1); box && !box->Get()) return RefuseDestroyed(L, set, *box);
  return set.direct(L, set);
}

// ---- instances ----

// Classes without properties index their method table directly. The objects of a class with properties
// start with the class's metatable, whose __index is the class index function: methods, then getters
// (through the base chain); nil for other names, and the getters read nil for every property of a
// destroyed engine object. An object that has looked up kOwnMembersAfter methods there takes a metatable
// of its own (kAdoptFactory) whose __index is its own member table, holding the method: from then on a
// look-up of a method the object has used is a plain table hit, like a method table's. A miss there goes
// to the own-index function (Lua hands a table's __index fallback the table, not the object, so the
// member table holds its object), which looks up as the class index function does and keeps the method
// it finds; getters are called each time. A method bound later forgets the one its name found in the
// member tables of the class and the classes derived from it (ForgetOwnMember). The member tables'
// machinery of a class is made when its first object takes its own.
//
// The index functions are Lua functions, each made from one compiled chunk per state; a property read or
// write looks its getter or setter up there and calls it, a bound function like a method (its only
// overload directly).
constexpr const char* kIndexFactoryKey = "zr5.IndexFactory";
constexpr const char kIndexFactory[] =
    "local methods, getters, count = ...\n"
    "return function(self, key)\n"
    "  local method = methods[key]\n"
    "  if method ~= nil then\n"
    "    count(self, key, method)\n"
    "    return method\n"
    "  end\n"
    "  local getter = getters[key]\n"
    "  if getter then return getter(self) end\n"
    "end\n";

constexpr const char* kOwnIndexFactoryKey = "zr5.OwnIndexFactory";
constexpr const char kOwnIndexFactory[] =
    "local methods, getters = ...\n"
    "return function(own, key)\n"
    "  local method = methods[key]\n"
    "  if method ~= nil then\n"
    "    own[key] = method\n"
    "    return method\n"
    "  end\n"
    "  local getter = getters[key]\n"
    "  if getter then return getter(own['\\0object']) end\n"
    "end\n";
// The key of the object in its member table, as the chunk above spells it; no bound name starts with a
// zero byte.
constexpr std::string_view kOwnObjectKey{"\0object", 7};

// (object, key, method) -> nothing: gives an object that still has its class's metatable one of its own,
// the same metamethods with the object's member table as __index, holding the method. Lua's table
// constructors make both tables faster than the C API could.
constexpr const char* kAdoptFactoryKey = "zr5.AdoptFactory";
constexpr const char kAdoptFactory[] =
    "local owned, attach, newindex, gc, eq, tostring = ...\n"
    "return function(self, key, method)\n"
    "  local own = {['\\0object'] = self, [key] = method}\n"
    "  local meta = {__index = own, __newindex = newindex, __gc = gc, __eq = eq, __tostring = tostring}\n"
    "  if attach(self, meta, own) then owned[own] = true end\n"
    "end\n";

// The number of method look-ups through the class's metatable after which an object takes its own: an
// object's own tables cost about as much as 50 look-ups save, so objects that call a few methods and go
// keep the class's.
constexpr std::uint8_t kOwnMembersAfter = 16;

// (object, meta, own): sets the object's metatable to `meta` and the member table `own`'s to the class's,
// for a box that still has its class's metatable; whether it did.
int AttachMembers(lua_State* L) {
  const Box* box = ToBox(L, 1);
  if (!box || box->record->ownMembersMeta == LUA_NOREF || !lua_getmetatable(L, 1)) return 0;
  lua_rawgeti(L, LUA_REGISTRYINDEX, box->record->metatable);
  const bool first = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  if (!first) return 0;
  lua_rawgeti(L, LUA_REGISTRYINDEX, box->record->ownMembersMeta);
  lua_setmetatable(L, 3);
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  lua_pushboolean(L, 1);
  return 1;
}

// __newindex: setters (through the base chain); read-only properties and unknown names are errors, which
// `missing` raises.
constexpr const char* kNewIndexFactoryKey = "zr5.NewIndexFactory";
constexpr const char kNewIndexFactory[] =
    "local setters, missing = ...\n"
    "return function(self, key, value)\n"
    "  local setter = setters[key]\n"
    "  if setter then return setter(self, value) end\n"
    "  return missing(self, key)\n"
    "end\n";

// Pushes the function that the chunk `source`, compiled once per state under `key`, returns for the
// `count` values on top (which it pops).
void PushFromFactory(lua_State* L, const char* key, const char* chunkName, const char* source,
                     std::size_t size, int count) {
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    if (luaL_loadbuffer(L, source, size, chunkName) != 0)
      throw Error(std::string("the class index function does not compile: ") + lua_tostring(L, -1));
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, key);
  }
  lua_insert(L, -count - 1);
  lua_call(L, count, 1);
}

// Pushes the function that gives `record`'s objects their own metatables (kAdoptFactory), making the
// metatable of their member tables and the weak table of those tables on first need.
void PushAdopt(lua_State* L, ClassRecord* record) {
  if (record->ownMembersMeta == LUA_NOREF) {
    lua_createtable(L, 0, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, record->methods);
    lua_rawgeti(L, LUA_REGISTRYINDEX, record->getters);
    PushFromFactory(L, kOwnIndexFactoryKey, "=zr5.ownindex", kOwnIndexFactory, sizeof kOwnIndexFactory - 1,
                    2);
    lua_setfield(L, -2, "__index");
    record->ownMembersMeta = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    record->ownMembers = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, record->ownMembers);
  lua_pushcfunction(L, AttachMembers);
  lua_rawgeti(L, LUA_REGISTRYINDEX, record->metatable);
  const int meta = lua_gettop(L);
  for (const char* name : {"__newindex", "__gc", "__eq", "__tostring"}) lua_getfield(L, meta, name);
  lua_remove(L, meta);
  PushFromFactory(L, kAdoptFactoryKey, "=zr5.adopt", kAdoptFactory, sizeof kAdoptFactory - 1, 6);
}

// (object, key, method); upvalues: the record, and its adopt function once made. Counts a method look-up
// of the object through its class's metatable; the kOwnMembersAfter-th gives the object its own.
int CountClassLookup(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (!box || box->classLookups >= kOwnMembersAfter || ++box->classLookups < kOwnMembersAfter) return 0;
  auto* record = static_cast<ClassRecord*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (box->record != record) return 0;
  lua_settop(L, 3);
  if (lua_isnil(L, lua_upvalueindex(2))) {
    // Nothing may throw under a Lua frame; the chunks are constant, so this fails only for lack of memory.
    try {
      PushAdopt(L, record);
    } catch (const std::exception&) {
      lua_settop(L, 3);
      return 0;
    }
    lua_replace(L, lua_upvalueindex(2));
  }
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_insert(L, 1);
  lua_call(L, 3, 0);
  return 0;
}

// Pushes the __index function of `record`'s metatable for a class with properties.
void PushPropertyClassIndex(lua_State* L, ClassRecord* record) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, record->methods);
  lua_rawgeti(L, LUA_REGISTRYINDEX, record->getters);
  lua_pushlightuserdata(L, record);
  lua_pushnil(L);
  lua_pushcclosure(L, CountClassLookup, 2);
  PushFromFactory(L, kIndexFactoryKey, "=zr5.index", kIndexFactory, sizeof kIndexFactory - 1, 3);
}

// (object, key) of a write that found no setter; upvalues: the getters and the record.
int MissingMember(lua_State* L) {
  const auto* record = static_cast<const ClassRecord*>(lua_touserdata(L, lua_upvalueindex(2)));
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(1));
  const bool readOnly = !lua_isnil(L, -1);
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
  lua_pushfstring(L, readOnly ? "'%s.%s' is read-only" : "'%s' has no member '%s'", record->name.c_str(),
                  key);
  return RaiseError(L);
}

// Pushes the __newindex function of `record`'s instances.
void PushInstanceNewIndex(lua_State* L, ClassRecord* record) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, record->setters);
  lua_rawgeti(L, LUA_REGISTRYINDEX, record->getters);
  lua_pushlightuserdata(L, record);
  lua_pushcclosure(L, MissingMember, 2);
  PushFromFactory(L, kNewIndexFactoryKey, "=zr5.newindex", kNewIndexFactory, sizeof kNewIndexFactory - 1, 2);
}

int BoxGc(lua_State* L) {
  if (Box* box = ToBox(L, 1)) box->~Box();
  return 0;
}

// Identity: the same object; every destroyed engine object equals every other, as handles do.
int BoxEq(lua_State* L) {
  const Box* a = ToBox(L, 1);
  const Box* b = ToBox(L, 2);
  lua_pushboolean(L, a && b && a->Get() == b->Get());
  return 1;
}

int BoxToString(lua_State* L) {
  const Box* box = ToBox(L, 1);
  if (!box) return 0;
  const void* p = box->Get();
  if (!p) {
    lua_pushfstring(L, "destroyed %s", box->record->name.c_str());
  } else if (box->record->type) {
    lua_pushfstring(L, "%s (%s)", static_cast<const Object*>(p)->Name().c_str(), box->record->name.c_str());
  } else {
    lua_pushfstring(L, "%s: %p", box->record->name.c_str(), p);
  }
  return 1;
}

// ---- class tables ----

// Upvalues of both: the getters (and setters) and the overload sets' metatable, last.
int StaticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  const OverloadSet* getter = ToOverloadSet(L, -1, lua_upvalueindex(2));
  if (!getter) return 0;
  lua_settop(L, 0);
  const int results = getter->Invoke(L);
  return results == kFailed ? RaiseError(L) : results;
}

// Setters of static properties; other names are stored in the class table (scripts may extend it).
int StaticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (const OverloadSet* setter = ToOverloadSet(L, -1, lua_upvalueindex(3))) {
    lua_settop(L, 3);
    lua_remove(L, 1);
    lua_remove(L, 1);
    return setter->Invoke(L) == kFailed ? RaiseError(L) : 0;
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(2));
  if (!lua_isnil(L, -1)) {
    lua_pushfstring(L, "'%s' is read-only", lua_tostring(L, 2));
    return RaiseError(L);
  }
  lua_pop(L, 1);
  lua_rawset(L, 1);
  return 0;
}

int NewRef(lua_State* L) {
  lua_newtable(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void PushRef(lua_State* L, int ref) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

bool HasGetters(const ClassRecord* record) {
  for (; record; record = record->base)
    if (record->ownGetters) return true;
  return false;
}

// Drops `name` from the member tables of the objects of `record` and the classes derived from it: a
// method kept there may now be shadowed.
void ForgetOwnMember(lua_State* L, const ClassRecord* record, std::string_view name) {
  if (record->ownMembers != LUA_NOREF) {
    PushRef(L, record->ownMembers);
    const int tables = lua_gettop(L);
    lua_pushlstring(L, name.data(), name.size());
    const int key = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, tables)) {
      lua_pop(L, 1);
      lua_pushvalue(L, key);
      lua_rawget(L, -2);
      const bool kept = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (kept) {
        lua_pushvalue(L, key);
        lua_pushnil(L);
        lua_rawset(L, -3);
      }
    }
    lua_pop(L, 2);
  }
  for (const ClassRecord* derived : record->derived) ForgetOwnMember(L, derived, name);
}

void RefreshIndex(lua_State* L, ClassRecord* record) {
  PushRef(L, record->metatable);
  if (HasGetters(record)) {
    PushPropertyClassIndex(L, record);
  } else {
    PushRef(L, record->methods);
  }
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  for (ClassRecord* derived : record->derived) RefreshIndex(L, derived);
}

// A new record; its class table at the global path `name` (pushed first, so that a path holding something
// else throws before anything is made).
ClassRecord* NewRecord(lua_State* L, const void* key, std::string name, const TypeInfo* type) {
  if (!type) {
    PushPath(L, name);
  } else {
    // Engine object classes may be made while a script runs (the first time such an object reaches it),
    // where nothing may throw: a class table that cannot be placed is left out of the globals.
    try {
      PushPath(L, name);
    } catch (const ArgumentError& e) {
      Log::Error("{} is reachable by its objects only: {}", name, e.what());
      lua_newtable(L);
    }
  }
  Core* core = CoreOf(L);
  auto owned = std::make_unique<ClassRecord>();
  ClassRecord* record = owned.get();
  record->name = std::move(name);
  record->key = key;
  record->type = type;
  record->methods = NewRef(L);
  record->getters = NewRef(L);
  record->setters = NewRef(L);

  lua_newtable(L);
  PushInstanceNewIndex(L, record);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, BoxGc);
  lua_setfield(L, -2, "__gc");
  lua_getfield(L, LUA_REGISTRYINDEX, kSharedEqKey);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushcfunction(L, BoxEq);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kSharedEqKey);
  }
  lua_setfield(L, -2, "__eq");
  lua_pushcfunction(L, BoxToString);
  lua_setfield(L, -2, "__tostring");
  record->metatable = luaL_ref(L, LUA_REGISTRYINDEX);

  // The class table: statics raw in it, static properties through its metatable.
  record->classTable = luaL_ref(L, LUA_REGISTRYINDEX);
  record->staticGetters = NewRef(L);
  record->staticSetters = NewRef(L);
  PushRef(L, record->classTable);
  lua_createtable(L, 0, 2);
  PushOverloadSetMeta(L);
  const int meta = lua_gettop(L);
  PushRef(L, record->staticGetters);
  lua_pushvalue(L, meta);
  lua_pushcclosure(L, StaticIndex, 2);
  lua_setfield(L, -3, "__index");
  PushRef(L, record->staticSetters);
  PushRef(L, record->staticGetters);
  lua_pushvalue(L, meta);
  lua_pushcclosure(L, StaticNewIndex, 3);
  lua_setfield(L, -3, "__newindex");
  lua_pop(L, 1);
  lua_setmetatable(L, -2);
  lua_pop(L, 1);

  core->byKey.emplace(key, record);
  core->records.push_back(std::move(owned));
  RefreshIndex(L, record);
  return record;
}

// Chains one member table of the record to the base's: look-ups fall through to the base.
void ChainTable(lua_State* L, int table, int baseTable) {
  PushRef(L, table);
  lua_createtable(L, 0, 1);
  PushRef(L, baseTable);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

// ---- described members ----

bool DescribedSelf(lua_State* L, const TypeInfo& owner, Object*& self) {
  const Box* box = ToBox(L, 1);
  if (!box || !box->record->type || !box->record->type->IsA(owner)) return false;
  self = static_cast<Object*>(box->Get());
  return self != nullptr;
}

class DescribedMethod final : public Callable {
 public:
  DescribedMethod(const TypeInfo& owner, const MethodInfo& method)
      : Callable(method.arity + 1, RankOf(method.arity, 0)), owner_(owner), method_(method) {}
  bool Matches(lua_State* L) const override {
    Object* self = nullptr;
    return DescribedSelf(L, owner_, self);
  }
  int Call(lua_State* L, std::string_view name) const override {
    Object* self = nullptr;
    if (!DescribedSelf(L, owner_, self)) return BadArgument(L, name, 1, owner_.FullName());
    std::vector<Value> args(static_cast<std::size_t>(method_.arity));
    for (int i = 0; i < method_.arity; ++i)
      if (!ToValue(L, i + 2, args[static_cast<std::size_t>(i)])) return BadArgument(L, name, i + 2, "value");
    Value result;
    try {
      result = method_.invoke(*self, args);
    } catch (const std::exception& e) {
      return PushError(L, e.what());
    } catch (...) {
      return PushError(L, "unknown C++ exception");
    }
    PushValue(L, result);
    return 1;
  }

 private:
  const TypeInfo& owner_;
  const MethodInfo& method_;
};

class DescribedGetter final : public Callable {
 public:
  DescribedGetter(const TypeInfo& owner, const FieldInfo& field)
      : Callable(1), owner_(owner), field_(field) {}
  bool Matches(lua_State*) const override { return true; }
  int Call(lua_State* L, std::string_view name) const override {
    Object* self = nullptr;
    if (!DescribedSelf(L, owner_, self)) return BadArgument(L, name, 1, owner_.FullName());
    Value value;
    try {
      value = field_.get(*self);
    } catch (const std::exception& e) {
      return PushError(L, e.what());
    } catch (...) {
      return PushError(L, "unknown C++ exception");
    }
    PushValue(L, value);
    return 1;
  }

 private:
  const TypeInfo& owner_;
  const FieldInfo& field_;
};

class DescribedSetter final : public Callable {
 public:
  DescribedSetter(const TypeInfo& owner, const FieldInfo& field)
      : Callable(2), owner_(owner), field_(field) {}
  bool Matches(lua_State*) const override { return true; }
  int Call(lua_State* L, std::string_view name) const override {
    Object* self = nullptr;
    if (!DescribedSelf(L, owner_, self)) return BadArgument(L, name, 1, owner_.FullName());
    Value value;
    bool stored = false;
    if (ToValue(L, 2, value)) {
      try {
        stored = field_.set(*self, value);
      } catch (const std::exception& e) {
        return PushError(L, e.what());
      } catch (...) {
        return PushError(L, "unknown C++ exception");
      }
    }
    if (!stored) {
      lua_pushfstring(L, "cannot set '%s' to a %s", std::string(name).c_str(), Describe(L, 2).c_str());
      return kFailed;
    }
    return 0;
  }

 private:
  const TypeInfo& owner_;
  const FieldInfo& field_;
};

void AddDescribedMembers(lua_State* L, ClassRecord* record, const TypeInfo& type) {
  for (const FieldInfo& field : type.Fields()) {
    std::unique_ptr<Callable> setter;
    if (field.set) setter = std::make_unique<DescribedSetter>(type, field);
    AddProperty(L, record, field.name, std::make_unique<DescribedGetter>(type, field), std::move(setter));
  }
  PushRef(L, record->methods);
  const int methods = lua_gettop(L);
  for (const MethodInfo& method : type.Methods())
    AddFunction(L, methods, record->name, method.name, std::make_unique<DescribedMethod>(type, method), true);
  lua_pop(L, 1);
}

// Sets table[name] (the table at `table`) to an overload set holding one callable, for an instance
// property as the closure that calls it in `role`; without one to false, which hides a base class's member
// of that name.
void SetMember(lua_State* L, int table, std::string_view owner, std::string_view name,
               std::unique_ptr<Callable> callable, OverloadSet::Role role = OverloadSet::Role::kFunction,
               bool closure = false) {
  lua_pushlstring(L, name.data(), name.size());
  if (callable) {
    OverloadSet* set = NewOverloadSet(L, std::string(owner) + "." + std::string(name));
    set->member = std::string(name);
    set->role = role;
    set->Add(std::move(callable));
    if (closure) PushSetClosure(L, set);
  } else {
    lua_pushboolean(L, 0);
  }
  lua_rawset(L, table);
}

}  // namespace

void OverloadSet::Add(std::unique_ptr<Callable> callable) {
  const int rank = callable->Rank();
  auto at = std::find_if(overloads.begin(), overloads.end(),
                         [rank](const std::unique_ptr<Callable>& o) { return o->Rank() > rank; });
  overloads.insert(at, std::move(callable));
  const Callable* only = overloads.size() == 1 ? overloads.front().get() : nullptr;
  direct = only && only->Direct(Role::kFunction) ? only->Direct(Role::kFunction) : RunOverloads;
  // A lone overload that takes the object itself checks for a destroyed one only when it does not fit.
  const RunFunction own = only && role != Role::kFunction ? only->Direct(role) : nullptr;
  run = own ? own : role == Role::kGetter ? RunGetter : role == Role::kSetter ? RunSetter : direct;
}

void OverloadSet::Clear() {
  overloads.clear();
  direct = RunOverloads;
  run = role == Role::kGetter ? RunGetter : role == Role::kSetter ? RunSetter : direct;
}

int OverloadSet::Invoke(lua_State* L) const {
  const int count = lua_gettop(L);
  if (overloads.size() == 1) {
    const Callable& only = *overloads.front();
    if (only.Arity() != count) {
      lua_pushfstring(L, "'%s' takes %d argument%s, got %d", name.c_str(), only.Arity(),
                      only.Arity() == 1 ? "" : "s", count);
      return kFailed;
    }
    return only.Call(L, name);
  }
  for (const auto& overload : overloads)
    if (overload->Arity() == count && overload->Matches(L)) return overload->Call(L, name);
  std::string types;
  for (int i = 1; i <= count; ++i) types += (i > 1 ? ", " : "") + Describe(L, i);
  lua_pushfstring(L, "no overload of '%s' takes (%s)", name.c_str(), types.c_str());
  return kFailed;
}

int RunOverloads(lua_State* L, const OverloadSet& set) {
  const int results = set.Invoke(L);
  return results == kFailed ? RaiseError(L) : results;
}

int RefuseDestroyed(lua_State* L, const OverloadSet& set, const Box& box) {
  lua_pushfstring(L, "cannot set '%s' of a destroyed %s", set.member.c_str(), box.record->name.c_str());
  return RaiseError(L);
}

int BadArgument(lua_State* L, std::string_view name, int index, const std::string& expected) {
  const std::string got = Describe(L, index);
  lua_pushfstring(L, "bad argument #%d to '%s' (%s expected, got %s)", index, std::string(name).c_str(),
                  expected.c_str(), got.c_str());
  return kFailed;
}

int PushError(lua_State* L, const char* message) {
  lua_pushstring(L, message);
  return kFailed;
}

void AddFunction(lua_State* L, int table, std::string_view owner, std::string_view name,
                 std::unique_ptr<Callable> callable, bool described) {
  if (table < 0 && table > LUA_REGISTRYINDEX) table = lua_gettop(L) + table + 1;
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, table);
  if (OverloadSet* set = SetOfFunction(L, -1)) {
    if (set->described && !described) {
      set->Clear();
      set->described = false;
    }
    set->Add(std::move(callable));
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  lua_pushlstring(L, name.data(), name.size());
  OverloadSet* set = NewOverloadSet(L, std::string(owner) + "." + std::string(name));
  set->described = described;
  set->Add(std::move(callable));
  PushSetClosure(L, set);
  lua_rawset(L, table);
}

void PushFunction(lua_State* L, std::string name, std::unique_ptr<Callable> callable) {
  OverloadSet* set = NewOverloadSet(L, std::move(name));
  set->Add(std::move(callable));
  lua_pushcclosure(L, UpvalueCall, 1);
}

ClassRecord* RecordOf(lua_State* L, const TypeInfo& type) {
  Core* core = CoreOf(L);
  if (auto it = core->byKey.find(&type); it != core->byKey.end()) return it->second;
  ClassRecord* base = type.Base() ? RecordOf(L, *type.Base()) : nullptr;
  ClassRecord* record = NewRecord(L, &type, type.FullName(), &type);
  if (base) SetBase(L, record, base, nullptr);
  AddDescribedMembers(L, record, type);
  return record;
}

ClassRecord* RecordOf(lua_State* L, const void* key, std::string_view path) {
  Core* core = CoreOf(L);
  if (auto it = core->byKey.find(key); it != core->byKey.end()) return it->second;
  if (path.empty()) throw ArgumentError("a base class must be bound before the classes derived from it");
  return NewRecord(L, key, std::string(path), nullptr);
}

void SetBase(lua_State* L, ClassRecord* record, ClassRecord* base, void* (*toBase)(void*)) {
  record->base = base;
  record->toBase = toBase;
  base->derived.push_back(record);
  ChainTable(L, record->methods, base->methods);
  ChainTable(L, record->getters, base->getters);
  ChainTable(L, record->setters, base->setters);
  RefreshIndex(L, record);
}

void AddMethod(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> method) {
  PushRef(L, record->methods);
  AddFunction(L, lua_gettop(L), record->name, name, std::move(method));
  lua_pop(L, 1);
  ForgetOwnMember(L, record, name);
}

void AddProperty(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> getter,
                 std::unique_ptr<Callable> setter) {
  PushRef(L, record->getters);
  SetMember(L, lua_gettop(L), record->name, name, std::move(getter), OverloadSet::Role::kGetter, true);
  PushRef(L, record->setters);
  SetMember(L, lua_gettop(L), record->name, name, std::move(setter), OverloadSet::Role::kSetter, true);
  lua_pop(L, 2);
  if (!record->ownGetters) {
    record->ownGetters = true;
    RefreshIndex(L, record);
  }
}

void AddStatic(lua_State* L, ClassRecord* record, std::string_view name, std::unique_ptr<Callable> function) {
  PushRef(L, record->classTable);
  AddFunction(L, lua_gettop(L), record->name, name, std::move(function));
  lua_pop(L, 1);
}

void AddStaticProperty(lua_State* L, ClassRecord* record, std::string_view name,
                       std::unique_ptr<Callable> getter, std::unique_ptr<Callable> setter) {
  PushRef(L, record->staticGetters);
  SetMember(L, lua_gettop(L), record->name, name, std::move(getter));
  PushRef(L, record->staticSetters);
  SetMember(L, lua_gettop(L), record->name, name, std::move(setter));
  lua_pop(L, 2);
}

void PushPath(lua_State* L, std::string_view path) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    const std::string_view part = path.substr(0, dot);
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    } else if (!lua_istable(L, -1)) {
      const std::string held = luaL_typename(L, -1);
      lua_pop(L, 2);
      throw ArgumentError("the global name '" + std::string(part) + "' holds a " + held + ", not a table");
    }
    lua_remove(L, -2);
  }
}

lua_State* MainOf(LuaState& lua) {
  if (!lua.IsOpen()) throw Error("the script state is closed");
  return lua.L();
}

}  // namespace engine::lua_detail
