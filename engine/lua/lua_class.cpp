#include "engine/lua/lua_class.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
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

// A class member's overload set held at `index` of a static property table: a light userdata (those
// tables are the class table's own, out of scripts' reach), or `false` for none.
const OverloadSet* ToMemberSet(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TLIGHTUSERDATA ? static_cast<const OverloadSet*>(lua_touserdata(L, index))
                                                  : nullptr;
}

OverloadSet* SetOfSlotCall(lua_CFunction f);
int UpvalueCall(lua_State* L);

// The overload set behind the bound function at `index`, or null for any other value.
OverloadSet* SetOfFunction(lua_State* L, int index) {
  const lua_CFunction f = lua_tocfunction(L, index);
  if (!f) return nullptr;
  if (f != UpvalueCall) return SetOfSlotCall(f);
  lua_getupvalue(L, index, 1);
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return set;
}

// ---- function slots ----
//
// Reading an upvalue through the C API costs about as much as the rest of a short call. So the closures of
// class members take a C function of their own, one of a fixed number, which finds the set in a
// process-wide table by its number: a plain load, and a closure without upvalues. Sets are numbered while
// their state is open (FreeMemberSets gives the numbers back) and are pointed at from an upvalue once
// every number is taken. Each number belongs to one set of one state, so states on other threads never share
// one.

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

// The set whose number's C function is `f`, or null when `f` is not one of them.
OverloadSet* SetOfSlotCall(lua_CFunction f) {
  // The numbers' functions by address, sorted once.
  static const std::vector<std::pair<lua_CFunction, int>> byAddress = [] {
    std::vector<std::pair<lua_CFunction, int>> all;
    all.reserve(kSlotCount);
    for (std::size_t n = 0; n < kSlotCount; ++n) all.emplace_back(kSlotCalls[n], static_cast<int>(n));
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
      return std::less<>()(reinterpret_cast<void*>(a.first), reinterpret_cast<void*>(b.first));
    });
    return all;
  }();
  auto at = std::lower_bound(byAddress.begin(), byAddress.end(), f, [](const auto& entry, lua_CFunction key) {
    return std::less<>()(reinterpret_cast<void*>(entry.first), reinterpret_cast<void*>(key));
  });
  if (at == byAddress.end() || at->first != f) return nullptr;
  return const_cast<OverloadSet*>(
      slotSets[static_cast<std::size_t>(at->second)].load(std::memory_order_relaxed));
}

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

// The C function of closures that find their set in their upvalue: a delegate's userdata, or a light
// userdata pointing at a class member's set once the numbers are all taken.
int UpvalueCall(lua_State* L) {
  const auto& set = *static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  return set.run(L, set);
}

int OverloadSetGc(lua_State* L) {
  static_cast<OverloadSet*>(lua_touserdata(L, 1))->~OverloadSet();
  return 0;
}

// A delegate's set, pushed: a userdata holding the set and its name.
OverloadSet* NewDelegateSet(lua_State* L, std::string_view name) {
  void* block = lua_newuserdata(L, sizeof(OverloadSet) + name.size() + 1);
  auto* set = new (block) OverloadSet();
  char* text = static_cast<char*>(block) + sizeof(OverloadSet);
  std::copy(name.begin(), name.end(), text);
  text[name.size()] = '\0';
  set->name = set->member = std::string_view(text, name.size());
  PushOverloadSetMeta(L);
  lua_setmetatable(L, -2);
  return set;
}

constexpr std::size_t kMemberSetBlock = 256;

// A class member's set "owner.name", kept by the core until the state closes.
OverloadSet* NewMemberSet(Core& core, std::string_view owner, std::string_view name) {
  const std::size_t block = core.memberSetsUsed / kMemberSetBlock;
  if (block == core.memberSets.size())
    core.memberSets.push_back(std::make_unique<OverloadSet[]>(kMemberSetBlock));
  OverloadSet* set = &core.memberSets[block][core.memberSetsUsed++ % kMemberSetBlock];
  const std::size_t size = owner.size() + 1 + name.size();
  auto* text = static_cast<char*>(core.names.allocate(size + 1, 1));
  std::copy(owner.begin(), owner.end(), text);
  text[owner.size()] = '.';
  std::copy(name.begin(), name.end(), text + owner.size() + 1);
  text[size] = '\0';
  set->name = std::string_view(text, size);
  set->member = set->name.substr(owner.size() + 1);
  return set;
}

// Pushes the closure that calls the member set `set`: a numbered C function while numbers last, which
// needs no upvalue, else one that points at the set.
void PushSetClosure(lua_State* L, OverloadSet* set) {
  set->slot = TakeSlot(set);
  if (set->slot >= 0) {
    lua_pushcfunction(L, kSlotCalls[static_cast<std::size_t>(set->slot)]);
  } else {
    lua_pushlightuserdata(L, set);
    lua_pushcclosure(L, UpvalueCall, 1);
  }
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

// Upvalues of both: the getters (and setters).
int StaticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  const OverloadSet* getter = ToMemberSet(L, -1);
  if (!getter) return 0;
  lua_settop(L, 0);
  const int results = getter->Invoke(L);
  return results == kFailed ? RaiseError(L) : results;
}

// Setters of static properties; other names are stored in the class table (scripts may extend it).
int StaticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (const OverloadSet* setter = ToMemberSet(L, -1)) {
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

// A new table of room for `keys` keys, by its registry reference.
int NewRef(lua_State* L, int keys = 0) {
  lua_createtable(L, 0, keys);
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
// else throws before anything is made). Its metatable's __index is set by RefreshIndex, which the caller
// calls once the record is complete. An engine object type's member tables are made with room for its
// described members.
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
  const int fields = type ? static_cast<int>(type->Fields().size()) : 0;
  record->methods = NewRef(L, type ? static_cast<int>(type->Methods().size()) : 0);
  record->getters = NewRef(L, fields);
  record->setters = NewRef(L, fields);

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
  PushRef(L, record->staticGetters);
  lua_pushcclosure(L, StaticIndex, 1);
  lua_setfield(L, -2, "__index");
  PushRef(L, record->staticSetters);
  PushRef(L, record->staticGetters);
  lua_pushcclosure(L, StaticNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);

  core->byKey.emplace(key, record);
  core->records.push_back(std::move(owned));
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

// Makes `base` the base of `record`; the caller refreshes the record's index (RefreshIndex).
void ChainBase(lua_State* L, ClassRecord* record, ClassRecord* base, void* (*toBase)(void*)) {
  record->base = base;
  record->toBase = toBase;
  base->derived.push_back(record);
  ChainTable(L, record->methods, base->methods);
  ChainTable(L, record->getters, base->getters);
  ChainTable(L, record->setters, base->setters);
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

// Adds the members of `type`'s description; the caller refreshes the record's index (RefreshIndex).
void AddDescribedMembers(lua_State* L, ClassRecord* record, const TypeInfo& type) {
  // The first property's refresh is the caller's.
  if (!type.Fields().empty()) record->ownGetters = true;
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
void SetMember(lua_State* L, Core& core, int table, std::string_view owner, std::string_view name,
               std::unique_ptr<Callable> callable, OverloadSet::Role role = OverloadSet::Role::kFunction,
               bool closure = false) {
  lua_pushlstring(L, name.data(), name.size());
  if (callable) {
    OverloadSet* set = NewMemberSet(core, owner, name);
    set->role = role;
    set->Add(std::move(callable));
    if (closure)
      PushSetClosure(L, set);
    else
      lua_pushlightuserdata(L, set);
  } else {
    lua_pushboolean(L, 0);
  }
  lua_rawset(L, table);
}

}  // namespace

void OverloadSet::Add(std::unique_ptr<Callable> callable) {
  const int rank = callable->Rank();
  std::unique_ptr<Callable>* at = &first;
  while (*at && (*at)->Rank() <= rank) at = &(*at)->next_;
  callable->next_ = std::move(*at);
  *at = std::move(callable);
  const Callable* only = Only();
  direct = only && only->Direct(Role::kFunction) ? only->Direct(Role::kFunction) : RunOverloads;
  // A lone overload that takes the object itself checks for a destroyed one only when it does not fit.
  const RunFunction own = only && role != Role::kFunction ? only->Direct(role) : nullptr;
  run = own ? own : role == Role::kGetter ? RunGetter : role == Role::kSetter ? RunSetter : direct;
}

void OverloadSet::Clear() {
  // Iteratively: a long chain would recurse as deep.
  while (first) first = std::move(first->next_);
  direct = RunOverloads;
  run = role == Role::kGetter ? RunGetter : role == Role::kSetter ? RunSetter : direct;
}

int OverloadSet::Invoke(lua_State* L) const {
  const int count = lua_gettop(L);
  if (const Callable* only = Only()) {
    if (only->Arity() != count) {
      lua_pushfstring(L, "'%s' takes %d argument%s, got %d", name.data(), only->Arity(),
                      only->Arity() == 1 ? "" : "s", count);
      return kFailed;
    }
    return only->Call(L, name);
  }
  for (const Callable* overload = first.get(); overload; overload = overload->next_.get())
    if (overload->Arity() == count && overload->Matches(L)) return overload->Call(L, name);
  std::string types;
  for (int i = 1; i <= count; ++i) types += (i > 1 ? ", " : "") + Describe(L, i);
  lua_pushfstring(L, "no overload of '%s' takes (%s)", name.data(), types.c_str());
  return kFailed;
}

int RunOverloads(lua_State* L, const OverloadSet& set) {
  const int results = set.Invoke(L);
  return results == kFailed ? RaiseError(L) : results;
}

int RefuseDestroyed(lua_State* L, const OverloadSet& set, const Box& box) {
  lua_pushfstring(L, "cannot set '%s' of a destroyed %s", set.member.data(), box.record->name.c_str());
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
  lua_pushvalue(L, -1);
  lua_rawget(L, table);
  if (OverloadSet* set = SetOfFunction(L, -1)) {
    if (set->described && !described) {
      set->Clear();
      set->described = false;
    }
    set->Add(std::move(callable));
    lua_pop(L, 2);
    return;
  }
  lua_pop(L, 1);
  OverloadSet* set = NewMemberSet(*CoreOf(L), owner, name);
  set->described = described;
  set->Add(std::move(callable));
  PushSetClosure(L, set);
  lua_rawset(L, table);
}

void PushFunction(lua_State* L, std::string_view name, std::unique_ptr<Callable> callable) {
  OverloadSet* set = NewDelegateSet(L, name);
  set->Add(std::move(callable));
  lua_pushcclosure(L, UpvalueCall, 1);
}

ClassRecord* RecordOf(lua_State* L, const TypeInfo& type) {
  Core* core = CoreOf(L);
  if (auto it = core->byKey.find(&type); it != core->byKey.end()) return it->second;
  ClassRecord* base = type.Base() ? RecordOf(L, *type.Base()) : nullptr;
  ClassRecord* record = NewRecord(L, &type, type.FullName(), &type);
  if (base) ChainBase(L, record, base, nullptr);
  AddDescribedMembers(L, record, type);
  RefreshIndex(L, record);
  return record;
}

ClassRecord* RecordOf(lua_State* L, const void* key, std::string_view path) {
  Core* core = CoreOf(L);
  if (auto it = core->byKey.find(key); it != core->byKey.end()) return it->second;
  if (path.empty()) throw ArgumentError("a base class must be bound before the classes derived from it");
  ClassRecord* record = NewRecord(L, key, std::string(path), nullptr);
  RefreshIndex(L, record);
  return record;
}

void SetBase(lua_State* L, ClassRecord* record, ClassRecord* base, void* (*toBase)(void*)) {
  ChainBase(L, record, base, toBase);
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
  Core& core = *CoreOf(L);
  PushRef(L, record->getters);
  SetMember(L, core, lua_gettop(L), record->name, name, std::move(getter), OverloadSet::Role::kGetter, true);
  PushRef(L, record->setters);
  SetMember(L, core, lua_gettop(L), record->name, name, std::move(setter), OverloadSet::Role::kSetter, true);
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
  Core& core = *CoreOf(L);
  PushRef(L, record->staticGetters);
  SetMember(L, core, lua_gettop(L), record->name, name, std::move(getter));
  PushRef(L, record->staticSetters);
  SetMember(L, core, lua_gettop(L), record->name, name, std::move(setter));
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

void FreeMemberSets(Core& core) {
  {
    std::lock_guard lock(slotMutex);
    for (std::size_t k = 0; k < core.memberSetsUsed; ++k) {
      const int slot = core.memberSets[k / kMemberSetBlock][k % kMemberSetBlock].slot;
      if (slot < 0) continue;
      slotSets[static_cast<std::size_t>(slot)].store(nullptr, std::memory_order_relaxed);
      freeSlots.push_back(slot);
    }
  }
  core.memberSets.clear();
  core.memberSetsUsed = 0;
  core.names.release();
}

lua_State* MainOf(LuaState& lua) {
  if (!lua.IsOpen()) throw Error("the script state is closed");
  return lua.L();
}

}  // namespace engine::lua_detail
