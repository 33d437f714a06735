#include "engine/protobuf/pb_lua.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/lua/lua_modules.h"
#include "engine/protobuf/pb_fast.h"
#include "engine/protobuf/pb_types.h"

namespace engine {
namespace {

namespace gpb = google::protobuf;

// A body that failed pushes its message and returns this; its wrapper raises the Lua error once the
// body's C++ objects are gone.
constexpr int kFailed = -1;

// An encode buffer grown beyond this is not kept for the next call.
constexpr std::size_t kKeptBuffer = std::size_t{1} << 20;

// What both modules share in one script state; lives in a userdata that the registry holds.
struct PbModule {
  PbTypes types;
  PbLimits limits;
  std::string spare;  // the encode buffer, lent to one call at a time
  // The codec's cache of field names (a registry reference) and the generation of types it is for.
  int names = LUA_NOREF;
  std::uint64_t namesGeneration = 0;
  // The traced encoders (pb_fast.h), off unless switched on: a registry reference to a table of them by
  // plan number, for the types of one generation; false for a type that has none.
  bool fastEncode = false;
  int tools = LUA_NOREF;  // what they are made with, taken when the module opened (kTools)
  int encoders = LUA_NOREF;
  std::uint64_t encodersGeneration = 0;
  std::uint64_t fastEncodes = 0;
};
static_assert(alignof(PbModule) <= 8, "a userdata block is 8-byte aligned");

const char kModuleKey = 0;

int CollectModule(lua_State* L) {
  static_cast<PbModule*>(lua_touserdata(L, 1))->~PbModule();
  return 0;
}

PbModule* FindModule(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kModuleKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* module = static_cast<PbModule*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return module;
}

// Made by whichever module opens first.
PbModule& ModuleOf(lua_State* L) {
  if (PbModule* module = FindModule(L)) return *module;
  void* block = lua_newuserdata(L, sizeof(PbModule));
  PbModule* module = nullptr;
  try {
    module = new (block) PbModule();
  } catch (const std::bad_alloc&) {
  }
  if (!module) luaL_error(L, "not enough memory for the protocol-buffer types");
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, CollectModule);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, const_cast<char*>(&kModuleKey));
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return *module;
}

// Raises the message on top as a Lua error, prefixed with the calling script's position.
int Raise(lua_State* L) {
  luaL_where(L, 1);
  lua_insert(L, -2);
  lua_concat(L, 2);
  return lua_error(L);
}

template <int (*Body)(lua_State*)>
int Raising(lua_State* L) {
  const int results = Body(L);
  return results == kFailed ? Raise(L) : results;
}

int PushText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
  return kFailed;
}

std::string_view Arg(lua_State* L, int index) {
  std::size_t size = 0;
  const char* s = luaL_checklstring(L, index, &size);
  return {s, size};
}

// ---- loading ----

// true, or false and the reason: the shape of pb.load and pb.loadfile.
int LoadResult(lua_State* L, const char* who, const std::optional<std::string>& error) {
  if (!error) {
    lua_pushboolean(L, 1);
    return 1;
  }
  lua_pushboolean(L, 0);
  const std::string text = fmt::format("{}: {}", who, *error);
  lua_pushlstring(L, text.data(), text.size());
  return 2;
}

int Load(lua_State* L) {
  const std::string_view bytes = Arg(L, 1);
  return LoadResult(L, "pb.load", ModuleOf(L).types.Load(bytes));
}

int LoadFile(lua_State* L) {
  const std::string_view name = Arg(L, 1);
  std::optional<LuaChunk> file;
  try {
    file = LuaModules::ReadFile(L, name);
  } catch (const std::exception& e) {
    return LoadResult(L, "pb.loadfile", fmt::format("cannot read \"{}\": {}", name, e.what()));
  }
  if (!file) return LoadResult(L, "pb.loadfile", fmt::format("cannot open \"{}\"", name));
  return LoadResult(L, "pb.loadfile", ModuleOf(L).types.Load(file->bytes));
}

int RegisterBody(lua_State* L) {
  const std::string_view bytes = Arg(L, 1);
  if (auto error = ModuleOf(L).types.Load(bytes)) return PushText(L, "protobuf.c.register: " + *error);
  return 0;
}

int ClearBody(lua_State* L) {
  if (!lua_isnoneornil(L, 1))
    return PushText(L, "pb.clear takes no type name: the loaded types are cleared all together");
  ModuleOf(L).types.Clear();
  return 0;
}

// ---- the codec ----

// Pushes the codec's name cache for the types of `generation`: a table of its own for each generation, so a
// call holding an older pool never mixes its plans into a newer pool's cache.
int PushNameCache(lua_State* L, PbModule& module, std::uint64_t generation) {
  if (module.names == LUA_NOREF || module.namesGeneration != generation) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_unref(L, LUA_REGISTRYINDEX, module.names);
    module.names = ref;
    module.namesGeneration = generation;
    return lua_gettop(L);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, module.names);
  return lua_gettop(L);
}

// Pushes a cached registry table for the types of `generation`, a new one when they changed.
int PushGenerationTable(lua_State* L, int& ref, std::uint64_t& of, std::uint64_t generation) {
  if (ref == LUA_NOREF || of != generation) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    const int made = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    ref = made;
    of = generation;
    return lua_gettop(L);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  return lua_gettop(L);
}

// Pushes the loaded module `name` (ffi, bit) as the registry's tables hold it, loading it from its
// preload entry when no script has required it yet; nil when neither has it.
void PushLibrary(lua_State* L, const char* name) {
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, name);
  if (lua_istable(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  lua_getfield(L, LUA_REGISTRYINDEX, "_PRELOAD");
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
  if (!lua_isfunction(L, -1) || lua_pcall(L, 0, 1, 0) != 0 || !lua_istable(L, -1)) {
    lua_pop(L, 2);
    lua_pushnil(L);
    return;
  }
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, name);
  lua_remove(L, -2);
}

// What a traced encoder is made with, in the order its chunk takes them: the libraries and the base
// functions as they are when the module opens, before any script could replace a global.
constexpr const char* kTools[] = {"ffi", "bit", "type", "rawget", "next", "getmetatable", "floor"};
constexpr int kToolCount = 7;

// Keeps kTools in the registry for `module`; none (and no traced encoder) when one is missing.
void TakeTools(lua_State* L, PbModule& module) {
  if (module.tools != LUA_NOREF) return;
  module.tools = LUA_REFNIL;
  const int top = lua_gettop(L);
  lua_createtable(L, kToolCount, 0);
  const int tools = lua_gettop(L);
  PushLibrary(L, "ffi");
  PushLibrary(L, "bit");
  for (int i = 2; i < kToolCount - 1; ++i) lua_getfield(L, LUA_GLOBALSINDEX, kTools[i]);
  lua_getfield(L, LUA_GLOBALSINDEX, "math");
  if (lua_istable(L, -1))
    lua_getfield(L, -1, "floor");
  else
    lua_pushnil(L);
  lua_remove(L, -2);
  bool ok = lua_istable(L, tools + 1) && lua_istable(L, tools + 2);
  for (int i = 2; i < kToolCount; ++i) ok = ok && lua_iscfunction(L, tools + 1 + i);
  if (ok) {
    // Declared already when this fails, by a script; the chunk then fails to load if not.
    lua_getfield(L, tools + 1, "cdef");
    lua_pushliteral(L, "void *memmove(void *, const void *, size_t);");
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    for (int i = kToolCount; i >= 1; --i) lua_rawseti(L, tools, i);
    // jit.status, after them: whether the compiler is on.
    PushLibrary(L, "jit");
    if (lua_istable(L, -1))
      lua_getfield(L, -1, "status");
    else
      lua_pushnil(L);
    lua_rawseti(L, tools, kToolCount + 1);
    lua_pop(L, 1);
    module.tools = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  lua_settop(L, top);
}

int PushTools(lua_State* L) {
  const auto* module = static_cast<PbModule*>(lua_touserdata(L, 1));
  if (module->tools == LUA_REFNIL) return luaL_error(L, "no tools");
  lua_rawgeti(L, LUA_REGISTRYINDEX, module->tools);
  for (int i = 1; i <= kToolCount; ++i) lua_rawgeti(L, 2, i);
  return kToolCount;
}

// Pushes the traced encoder of `plan`, made on first use; false when it has none.
void PushFastEncoder(lua_State* L, PbModule& module, std::uint64_t generation, const PbMessagePlan& plan) {
  const int encoders = PushGenerationTable(L, module.encoders, module.encodersGeneration, generation);
  lua_rawgeti(L, encoders, plan.id);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    const std::string source = PbFastEncoderSource(plan);
    bool made = false;
    if (!source.empty() && luaL_loadbuffer(L, source.data(), source.size(), "=pb.encode") == 0) {
      const int chunk = lua_gettop(L);
      lua_pushcfunction(L, PushTools);
      lua_pushlightuserdata(L, &module);
      made =
          lua_pcall(L, 1, kToolCount, 0) == 0 && lua_pcall(L, kToolCount, 1, 0) == 0 && lua_isfunction(L, -1);
      if (!made) lua_settop(L, chunk - 1);
    }
    if (!made) lua_pushboolean(L, 0);
    lua_pushvalue(L, -1);
    lua_rawseti(L, encoders, plan.id);
  }
  lua_remove(L, encoders);
}

// The message by the traced encoder, pushed; false, with the stack as it was, when it has no encoder
// for the type or does not take the table.
bool FastEncode(lua_State* L, PbModule& module, std::uint64_t generation, const PbMessagePlan& plan) {
  const int top = lua_gettop(L);
  if (module.tools == LUA_REFNIL) return false;
  // Interpreted, the encoder is several times slower than the codec's own: it runs only while the
  // compiler is on, which a script may change at any time.
  lua_rawgeti(L, LUA_REGISTRYINDEX, module.tools);
  lua_rawgeti(L, -1, kToolCount + 1);
  const bool compiled = lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0 && lua_toboolean(L, -1);
  lua_settop(L, top);
  if (!compiled) return false;
  PushFastEncoder(L, module, generation, plan);
  if (lua_isfunction(L, -1)) {
    lua_pushvalue(L, 2);
    lua_pushnumber(L, std::clamp(module.limits.maxDepth, 0, PbLimits::kMostDepth));
    if (lua_pcall(L, 2, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) {
      ++module.fastEncodes;
      return true;
    }
  }
  lua_settop(L, top);
  return false;
}

int EncodeWith(lua_State* L, const char* who) {
  const std::string_view type = Arg(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  PbModule& module = ModuleOf(L);
  // Held for the call: a load or a clear meanwhile replaces the pool, never frees this one under us.
  const std::shared_ptr<PbPool> pool = module.types.Current();
  const std::uint64_t generation = module.types.Generation();
  const PbMessagePlan* plan = pool->FindMessage(type);
  if (!plan) return PushText(L, fmt::format("{}: unknown message type \"{}\"", who, type));
  if (module.fastEncode && FastEncode(L, module, generation, *plan)) return 1;
  const int cache = PushNameCache(L, module, generation);
  std::string buffer = std::move(module.spare);
  PbError error;
  const bool ok = PbEncode(L, 2, cache, *plan, module.limits, buffer, error);
  if (ok) lua_pushlstring(L, buffer.data(), buffer.size());
  if (buffer.capacity() <= kKeptBuffer) {
    buffer.clear();
    module.spare = std::move(buffer);
  }
  return ok ? 1 : PushText(L, fmt::format("{}: {}", who, error.Text(plan->fullName)));
}

int DecodeWith(lua_State* L, const char* who) {
  const std::string_view type = Arg(L, 1);
  const std::string_view bytes = Arg(L, 2);
  PbModule& module = ModuleOf(L);
  const std::shared_ptr<PbPool> pool = module.types.Current();
  const std::uint64_t generation = module.types.Generation();
  const PbMessagePlan* plan = pool->FindMessage(type);
  if (!plan) return PushText(L, fmt::format("{}: unknown message type \"{}\"", who, type));
  const int cache = PushNameCache(L, module, generation);
  PbError error;
  if (PbDecode(L, bytes, cache, *plan, module.limits, error)) return 1;
  return PushText(L, fmt::format("{}: {}", who, error.Text(plan->fullName)));
}

int EncodeBody(lua_State* L) {
  return EncodeWith(L, "pb.encode");
}
int DecodeBody(lua_State* L) {
  return DecodeWith(L, "pb.decode");
}
int OldEncodeBody(lua_State* L) {
  return EncodeWith(L, "protobuf.c.encode");
}
int OldDecodeBody(lua_State* L) {
  return DecodeWith(L, "protobuf.c.decode");
}

// ---- describing types ----

int PushFullName(lua_State* L, const std::string& fullName) {
  lua_pushlstring(L, ".", 1);
  lua_pushlstring(L, fullName.data(), fullName.size());
  lua_concat(L, 2);
  return 1;
}

// pb.type(name): the full name (with its leading "."), the simple name and "message", "map" or "enum";
// nil for a name no type has.
int Type(lua_State* L) {
  const std::string_view name = Arg(L, 1);
  const std::shared_ptr<PbPool> pool = ModuleOf(L).types.Current();
  if (const PbMessagePlan* plan = pool->FindMessage(name)) {
    const gpb::Descriptor* d = plan->descriptor;
    PushFullName(L, d->full_name());
    lua_pushlstring(L, d->name().data(), d->name().size());
    lua_pushstring(L, d->options().map_entry() ? "map" : "message");
    return 3;
  }
  if (const gpb::EnumDescriptor* e = pool->FindEnum(name)) {
    PushFullName(L, e->full_name());
    lua_pushlstring(L, e->name().data(), e->name().size());
    lua_pushstring(L, "enum");
    return 3;
  }
  lua_pushnil(L);
  return 1;
}

void PushDefaultValue(lua_State* L, const gpb::FieldDescriptor* f) {
  using F = gpb::FieldDescriptor;
  switch (f->cpp_type()) {
    case F::CPPTYPE_INT32:
      lua_pushnumber(L, f->default_value_int32());
      break;
    case F::CPPTYPE_INT64:
      PbPushInt64(L, f->default_value_int64());
      break;
    case F::CPPTYPE_UINT32:
      lua_pushnumber(L, f->default_value_uint32());
      break;
    case F::CPPTYPE_UINT64:
      PbPushUInt64(L, f->default_value_uint64());
      break;
    case F::CPPTYPE_DOUBLE:
      lua_pushnumber(L, f->default_value_double());
      break;
    case F::CPPTYPE_FLOAT:
      lua_pushnumber(L, f->default_value_float());
      break;
    case F::CPPTYPE_BOOL:
      lua_pushboolean(L, f->default_value_bool());
      break;
    case F::CPPTYPE_ENUM: {
      const std::string& name = f->default_value_enum()->name();
      lua_pushlstring(L, name.data(), name.size());
      break;
    }
    case F::CPPTYPE_STRING: {
      const std::string& text = f->default_value_string();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    default:
      lua_pushnil(L);
      break;
  }
}

const char* LabelOf(const gpb::FieldDescriptor* f) {
  if (f->is_repeated()) return "repeated";
  return f->is_required() ? "required" : "optional";
}

// The iterator of pb.fields; upvalues: the type's name, the generation of the types it was made for and
// the next index. It ends early once the types change, as the type it walks may be gone.
int NextField(lua_State* L) {
  PbModule& module = ModuleOf(L);
  if (lua_tonumber(L, lua_upvalueindex(2)) != static_cast<lua_Number>(module.types.Generation())) return 0;
  const std::string_view name = Arg(L, lua_upvalueindex(1));
  const int i = static_cast<int>(lua_tonumber(L, lua_upvalueindex(3)));
  lua_pushnumber(L, i + 1);
  lua_replace(L, lua_upvalueindex(3));
  const std::shared_ptr<PbPool> pool = module.types.Current();
  if (const PbMessagePlan* plan = pool->FindMessage(name)) {
    if (i >= plan->descriptor->field_count()) return 0;
    const gpb::FieldDescriptor* f = plan->descriptor->field(i);
    lua_pushlstring(L, f->name().data(), f->name().size());
    lua_pushnumber(L, f->number());
    if (f->message_type())
      PushFullName(L, f->message_type()->full_name());
    else if (f->enum_type())
      PushFullName(L, f->enum_type()->full_name());
    else
      lua_pushstring(L, f->type_name());
    if (f->has_default_value())
      PushDefaultValue(L, f);
    else
      lua_pushnil(L);
    lua_pushstring(L, LabelOf(f));
    lua_pushboolean(L, f->is_packed());
    if (const gpb::OneofDescriptor* oneof = f->real_containing_oneof())
      lua_pushlstring(L, oneof->name().data(), oneof->name().size());
    else
      lua_pushnil(L);
    return 7;
  }
  if (const gpb::EnumDescriptor* e = pool->FindEnum(name)) {
    if (i >= e->value_count()) return 0;
    lua_pushlstring(L, e->value(i)->name().data(), e->value(i)->name().size());
    lua_pushnumber(L, e->value(i)->number());
    return 2;
  }
  return 0;
}

int FieldsBody(lua_State* L) {
  const std::string_view name = Arg(L, 1);
  PbModule& module = ModuleOf(L);
  const std::shared_ptr<PbPool> pool = module.types.Current();
  if (!pool->FindMessage(name) && !pool->FindEnum(name))
    return PushText(L, fmt::format("pb.fields: unknown type \"{}\"", name));
  lua_pushvalue(L, 1);
  lua_pushnumber(L, static_cast<lua_Number>(module.types.Generation()));
  lua_pushnumber(L, 0);
  lua_pushcclosure(L, NextField, 3);
  return 1;
}

int OpenWith(lua_State* L, const luaL_Reg* functions, int count) {
  TakeTools(L, ModuleOf(L));
  lua_createtable(L, 0, count);
  for (const luaL_Reg* f = functions; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, -2, f->name);
  }
  return 1;
}

}  // namespace

namespace LuaModules {

int OpenPb(lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"load", Load},
      {"loadfile", LoadFile},
      {"encode", Raising<EncodeBody>},
      {"decode", Raising<DecodeBody>},
      {"clear", Raising<ClearBody>},
      {"type", Type},
      {"fields", Raising<FieldsBody>},
      {nullptr, nullptr},
  };
  return OpenWith(L, kFunctions, 7);
}

int OpenProtobufC(lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"register", Raising<RegisterBody>},
      {"encode", Raising<OldEncodeBody>},
      {"decode", Raising<OldDecodeBody>},
      {nullptr, nullptr},
  };
  return OpenWith(L, kFunctions, 3);
}

}  // namespace LuaModules

void SetPbFastEncode(lua_State* L, bool on) {
  ModuleOf(L).fastEncode = on;
}

std::uint64_t PbFastEncodes(lua_State* L) {
  return ModuleOf(L).fastEncodes;
}

void SetPbLimits(lua_State* L, PbLimits limits) {
  limits.maxDepth = std::clamp(limits.maxDepth, 0, PbLimits::kMostDepth);
  ModuleOf(L).limits = limits;
}

}  // namespace engine
