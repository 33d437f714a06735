/*
 * Builds one LuaJIT state and is the border where C++ calls into it and Lua errors come back out
 * as exceptions. The constructor puts the shared Core in the registry and prepares the message
 * handler and the script searcher before it registers classes and values. Calls from C++ then
 * follow one pattern: note the stack top, push the handler at top + 1, run through CallProtected,
 * and either restore the top or let ThrowCallError restore it and throw LuaError. Scripts are
 * found by the installed loader or in the search folders, both for DoFile and for `require`. Close
 * undoes it all in a fixed order and marks the Core closed before Lua itself is torn down.
 */
#include "engine/lua/lua_state.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/component.h"
#include "engine/log/log.h"
#include "engine/lua/lua_beat.h"
#include "engine/lua/lua_routine.h"
#include "engine/lua/lua_values.h"
#include "engine/platform/safe_name.h"

namespace engine {
namespace lua_detail {
namespace {

// Only the address of this byte matters: as a light userdata it is a registry key that no string
// or integer key can equal.
const char kCoreKey = 0;

// Keeps the error message and records the traceback of the stack it was raised on.
int MessageHandler(lua_State* L) {
  auto* core = static_cast<Core*>(lua_touserdata(L, lua_upvalueindex(1)));
  // lua_isstring also accepts numbers. The message is pushed as a copy so that it stays on the
  // stack as the handler's result once the traceback is popped.
  if (!lua_isstring(L, 1))
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  else
    lua_pushvalue(L, 1);
  // Level 1 leaves this handler out, so the trace starts at the function that raised the error.
  luaL_traceback(L, L, nullptr, 1);
  // Copied into the Core before the pop, because Lua may collect the string once it is off the
  // stack.
  core->traceback = lua_tostring(L, -1);
  lua_pop(L, 1);
  return 1;
}

// Repeats the handler's wording, since an error can arrive without passing through it: compile
// errors do, and so does running out of memory.
std::string ErrorText(lua_State* L, int index) {
  if (lua_isstring(L, index)) return lua_tostring(L, index);
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

// Reports failure as kFailed with the message on top instead of raising it here. lua_error does
// not return, so the strings and the chunk must be destroyed before Searcher calls it.
int SearcherBody(lua_State* L) {
  auto* core = static_cast<Core*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_type(L, 1) != LUA_TSTRING) return 0;
  std::string name = lua_tostring(L, 1);
  // `require "ui.menu"` asks for "ui/menu". Thus `require "Main.lua"` asks for "Main/lua", not for
  // the file Main.lua.
  for (char& c : name)
    if (c == '.') c = '/';
  std::optional<LuaChunk> chunk;
  try {
    chunk = core->loader ? core->loader(name) : ReadFromFolders(core->searchPaths, name);
  } catch (const std::exception& e) {
    // A C++ exception must not travel through Lua's own frames, so it continues as a Lua error.
    lua_pushfstring(L, "error loading module '%s': %s", lua_tostring(L, 1), e.what());
    return kFailed;
  }
  if (!chunk) {
    // A returned string is not an error: `require` goes on to the next searcher and adds this text
    // to its "not found" message if all of them miss.
    lua_pushfstring(L, "\n\tno script '%s' from the script loader", name.c_str());
    return 1;
  }
  // On success the compiled chunk is left on top, and `require` calls it as the module's loader.
  if (luaL_loadbuffer(L, chunk->bytes.data(), chunk->bytes.size(), chunk->chunkName.c_str()) != 0) {
    lua_pushfstring(L, "error loading module '%s' from '%s':\n\t%s", lua_tostring(L, 1),
                    chunk->chunkName.c_str(), lua_tostring(L, -1));
    return kFailed;
  }
  return 1;
}

// package.loaders[1]: the file loader, ahead of the standard searchers.
int Searcher(lua_State* L) {
  const int results = SearcherBody(L);
  return results == kFailed ? lua_error(L) : results;
}

void InstallSearcher(lua_State* L, Core* core) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  const auto count = static_cast<int>(lua_objlen(L, -1));
  // Moves from the last entry down so that none is overwritten: with four searchers 4 goes to 5, 3
  // to 4, 2 to 3 and 1 to 2. Slot 1 is then free, and even package.preload is asked after it.
  for (int i = count; i >= 1; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushlightuserdata(L, core);
  lua_pushcclosure(L, Searcher, 1);
  lua_rawseti(L, -2, 1);
  lua_pop(L, 2);
}

// (path) -> the value at the dotted global path, or nil; run protected, since metamethods may run.
int LookUp(lua_State* L) {
  std::size_t length = 0;
  const char* path = lua_tolstring(L, 1, &length);
  const char* end = path + length;
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  // "Game.OnInitOK" takes "Game", then "OnInitOK", after which part is end + 1 and the loop stops.
  // With `<=`, an empty path or a trailing dot still looks up one empty key.
  for (const char* part = path; part <= end;) {
    const char* dot = part;
    while (dot < end && *dot != '.') ++dot;
    // Only real tables are entered; a string or userdata on the way gives nil even if its
    // metatable could be indexed.
    if (!lua_istable(L, -1)) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushlstring(L, part, static_cast<std::size_t>(dot - part));
    lua_gettable(L, -2);
    lua_remove(L, -2);
    part = dot + 1;
  }
  return 1;
}

}  // namespace

// Compares whole parts between slashes: "a/../b" is refused, while "a..b/c" passes. The min turns
// a missing slash into the end of the text, which makes the last part end the loop.
bool IsPlainRelative(std::string_view file) {
  if (file.empty() || file.front() == '/') return false;
  for (std::size_t start = 0; start <= file.size();) {
    const std::size_t slash = std::min(file.find('/', start), file.size());
    if (file.substr(start, slash - start) == "..") return false;
    start = slash + 1;
  }
  return true;
}

Core::Core() = default;
// Close frees the member sets too, but it returns early when no Lua state was ever made.
Core::~Core() {
  FreeMemberSets(*this);
}

Core* CoreOf(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kCoreKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* core = static_cast<Core*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return core;
}

// Expects the message on top of the stack and puts the caller's position before it, as in
// "Main.lua:12: message".
int RaiseError(lua_State* L) {
  luaL_where(L, 1);
  lua_insert(L, -2);
  lua_concat(L, 2);
  return lua_error(L);
}

// depth counts the calls now in progress, nested ones included, and Close refuses to run while it
// is above 0. Lua errors come back as a status, so the count goes down for them as well. The
// handler is a stack index, not a registry reference.
int CallProtected(lua_State* L, Core& core, int nargs, int nresults, int handler) {
  ++core.depth;
  const int status = lua_pcall(L, nargs, nresults, handler);
  --core.depth;
  return status;
}

void PushMessageHandler(lua_State* L, const Core& core) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, core.messageHandler);
}

// The message is copied out before lua_settop drops it, and the stack is back at `top` before the
// throw, so callers need no cleanup.
[[noreturn]] void ThrowCallError(lua_State* L, Core& core, int top) {
  std::string message = ErrorText(L, -1);
  std::string traceback = std::move(core.traceback);
  core.traceback.clear();
  lua_settop(L, top);
  throw LuaError(std::move(message), std::move(traceback));
}

std::optional<LuaChunk> ReadFromFolders(const std::vector<std::string>& folders, std::string_view name) {
  std::string file(name);
  if (!file.ends_with(".lua")) file += ".lua";
  // Script names are relative and stay below their folder.
  if (!IsSafeRelativeName(file)) return std::nullopt;
  for (const std::string& folder : folders) {
    const std::filesystem::path path = std::filesystem::path(folder) / file;
    std::error_code ec;
    // The error_code form does not throw, so a missing folder just leads to the next one. The
    // first folder that has the file wins.
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that exists but cannot be opened fails without reaching its end; it throws rather
    // than falling through to a later folder.
    if (!in && !in.eof()) throw IoError("cannot read the script " + path.string());
    // The chunk name leaves out the folder, so messages read "ui/menu.lua:3:" wherever the file
    // was found.
    return LuaChunk{std::move(bytes), "@" + file};
  }
  return std::nullopt;
}

}  // namespace lua_detail

LuaState::LuaState() : core_(std::make_shared<lua_detail::Core>()) {
  lua_State* L = luaL_newstate();
  if (!L) throw Error("LuaJIT could not make a script state");
  core_->L = L;
  try {
    luaL_openlibs(L);
    // From here on CoreOf finds the Core from any function running in this state.
    lua_pushlightuserdata(L, const_cast<char*>(&lua_detail::kCoreKey));
    lua_pushlightuserdata(L, core_.get());
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, core_.get());
    lua_pushcclosure(L, lua_detail::MessageHandler, 1);
    core_->messageHandler = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_detail::InstallSearcher(L, core_.get());

    LuaClass<Object>(*this)
        .Method("IsAlive", [](Handle<Object> self) { return static_cast<bool>(self); })
        .Method("GetInstanceID", &Object::GetInstanceID);
    lua_detail::RegisterValueTypes(*this);
    lua_detail::RegisterMarkedBytes(L);
    lua_detail::RegisterBeats(*this);
    lua_detail::RegisterRoutines(*this);
    lua_settop(L, 0);
  } catch (...) {
    // A constructor that throws runs no destructor, so the half-built state is closed here.
    Close();
    throw;
  }
}

LuaState::~LuaState() {
  Close();
}

void LuaState::Close() {
  lua_detail::Core& core = *core_;
  if (!core.L) return;
  if (core.depth > 0)
    throw Error("a script state cannot close while its scripts run; close it once the call returns");
  // Routines first, while their threads can still be let go.
  auto routines = std::move(core.routines);
  core.routines.clear();
  if (Component* host = core.routineHost.Get())
    for (auto& [thread, handle] : routines) host->StopRoutine(handle);
  for (auto& beat : core.beats)
    if (beat) beat->Clear();
  lua_State* L = core.L;
  // Cleared before lua_close, which runs finalizers: whatever they reach through the Core already
  // sees a closed state, and a nested Close returns at once.
  core.L = nullptr;
  lua_close(L);
  // Released only after lua_close, whose finalizers can still run bound code.
  for (auto& beat : core.beats) beat.reset();
  lua_detail::FreeMemberSets(core);
  core.byKey.clear();
  core.records.clear();
  core.loader = nullptr;
  core.routineHost.Reset();
}

bool LuaState::IsOpen() const {
  return core_->L != nullptr;
}

lua_State* LuaState::L() const {
  return core_->L;
}

void LuaState::OpenModule(std::string_view name, lua_CFunction open) {
  lua_State* L = lua_detail::MainOf(*this);
  const int top = lua_gettop(L);
  lua_detail::PushMessageHandler(L, *core_);
  lua_pushcfunction(L, open);
  lua_pushlstring(L, name.data(), name.size());
  if (lua_detail::CallProtected(L, *core_, 1, 1, top + 1) != 0) lua_detail::ThrowCallError(L, *core_, top);
  // "_LOADED" is the registry's name for package.loaded. With the name pushed as well, the
  // module's result sits at -3.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushlstring(L, name.data(), name.size());
  if (!lua_isnil(L, -3)) {
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
  } else {
    // A module that registered itself (luaL_register) is in package.loaded already; others load as true.
    lua_rawget(L, -2);
    const bool registered = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!registered) {
      lua_pushlstring(L, name.data(), name.size());
      lua_pushboolean(L, 1);
      lua_rawset(L, -3);
    }
  }
  lua_settop(L, top);
}

void LuaState::SetJit(bool on) {
  lua_State* L = lua_detail::MainOf(*this);
  if (!luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | (on ? LUAJIT_MODE_ON : LUAJIT_MODE_OFF)))
    Log::Warning("The JIT compiler could not be turned {}", on ? "on" : "off");
}

void LuaState::AddSearchPath(std::string folder) {
  core_->searchPaths.push_back(std::move(folder));
}

const std::vector<std::string>& LuaState::SearchPaths() const {
  return core_->searchPaths;
}

void LuaState::SetFileLoader(LuaFileLoader loader) {
  core_->loader = std::move(loader);
}

std::optional<LuaChunk> LuaState::ReadFromSearchPaths(std::string_view name) const {
  return lua_detail::ReadFromFolders(core_->searchPaths, name);
}

void LuaState::DoFile(std::string_view name) {
  lua_detail::MainOf(*this);
  // Called straight from C++, so a loader's exception reaches the caller unchanged, unlike in
  // SearcherBody.
  std::optional<LuaChunk> chunk = core_->loader ? core_->loader(name) : ReadFromSearchPaths(name);
  if (!chunk) throw LuaError("cannot open " + std::string(name) + ": No such file or directory");
  Run(chunk->bytes, chunk->chunkName);
}

void LuaState::DoString(std::string_view code, std::string_view chunkName) {
  Run(code, std::string(chunkName));
}

void LuaState::Run(std::string_view bytes, const std::string& chunkName) {
  lua_State* L = lua_detail::MainOf(*this);
  const int top = lua_gettop(L);
  lua_detail::PushMessageHandler(L, *core_);
  if (luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str()) != 0) {
    // Compile errors skip the message handler, so an older traceback would otherwise be attached
    // to this one.
    core_->traceback.clear();
    lua_detail::ThrowCallError(L, *core_, top);
  }
  core_->traceback.clear();
  if (lua_detail::CallProtected(L, *core_, 0, 0, top + 1) != 0) lua_detail::ThrowCallError(L, *core_, top);
  lua_settop(L, top);
}

namespace {

// The value at a dotted path as a reference of type R (none when it is not one); a miss is logged as
// "Script <what> '<path>' not found" when asked.
template <typename R>
R LookUpPath(lua_detail::Core& core, std::string_view path, bool logMiss, const char* what) {
  lua_State* L = core.L;
  // A closed state gives an empty reference without logging a miss.
  if (!L) return {};
  const int top = lua_gettop(L);
  lua_detail::PushMessageHandler(L, core);
  lua_pushcfunction(L, lua_detail::LookUp);
  lua_pushlstring(L, path.data(), path.size());
  if (lua_detail::CallProtected(L, core, 1, 1, top + 1) != 0) lua_detail::ThrowCallError(L, core, top);
  // The reference is taken before lua_settop removes the value from the stack.
  R found = R::FromStack(L, -1);
  lua_settop(L, top);
  if (!found && logMiss) Log::Warning("Script {} '{}' not found", what, path);
  return found;
}

}  // namespace

LuaFunction LuaState::GetFunction(std::string_view path, bool logMiss) const {
  return LookUpPath<LuaFunction>(*core_, path, logMiss, "function");
}

LuaTable LuaState::GetTable(std::string_view path, bool logMiss) const {
  return LookUpPath<LuaTable>(*core_, path, logMiss, "table");
}

void LuaState::Collect() {
  if (core_->L) lua_gc(core_->L, LUA_GCCOLLECT, 0);
}

void LuaState::SetRoutineHost(Component* host) {
  core_->routineHost = host;
}

// Close resets the beats, so call these three only while the state is open and do not keep the
// reference past it.
LuaBeat& LuaState::UpdateBeat() {
  return *core_->beats[lua_detail::kUpdateBeat];
}
LuaBeat& LuaState::LateUpdateBeat() {
  return *core_->beats[lua_detail::kLateUpdateBeat];
}
LuaBeat& LuaState::FixedUpdateBeat() {
  return *core_->beats[lua_detail::kFixedUpdateBeat];
}

}  // namespace engine
