/*
 * Keeps Lua values reachable from C++ by storing them in the registry under an integer that a
 * shared RefBlock owns. Copies of a LuaRef share the block, so releasing one ends all. Uses of a
 * reference first check that the block is alive, meaning not released and its state still open.
 * Function calls go through CallFrame, and field access runs small C functions under
 * CallProtected, so that errors from metamethods come back as LuaError.
 */
#include "engine/lua/lua_ref.h"

namespace engine {
namespace lua_detail {
namespace {

std::shared_ptr<RefBlock> NewBlock(lua_State* L, int index) {
  Core* core = CoreOf(L);
  lua_pushvalue(L, index);
  auto block = std::make_shared<RefBlock>();
  // Shared ownership keeps the Core object readable after its state closes, which Alive() depends
  // on.
  block->core = core->shared_from_this();
  // luaL_ref pops the copy pushed above, so the stack ends as it began.
  block->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  return block;
}

// (table, key) -> table[key]
int GetField(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

// (table, key, value): table[key] = value
int SetFieldProtected(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

}  // namespace

RefBlock::~RefBlock() {
  Unref();
}

void RefBlock::Unref() {
  if (ref != LUA_NOREF && core && core->L) luaL_unref(core->L, LUA_REGISTRYINDEX, ref);
  // Makes a second call harmless: the destructor runs after Release(), and by then the registry
  // may have given the same number to another value.
  ref = LUA_NOREF;
}

// The initializers of core_ and top_ read L, so L must stay declared before them in the class.
CallFrame::CallFrame(const RefBlock* block)
    : L(block && block->Alive() ? block->core->L : nullptr),
      core_(L ? block->core.get() : nullptr),
      top_(L ? lua_gettop(L) : 0) {
  if (!L) throw LuaError("call of a script function that is released or whose state is closed");
  // The handler sits at top_ + 1 and the function at top_ + 2, where the first result later
  // replaces it. With top_ 3, the handler is at 4 and the result at 5.
  PushMessageHandler(L, *block->core);
  lua_rawgeti(L, LUA_REGISTRYINDEX, block->ref);
}

void CallFrame::Run(int nargs, int nresults) {
  // Otherwise a traceback left by an earlier call could be taken for this one's.
  core_->traceback.clear();
  if (CallProtected(L, *core_, nargs, nresults, top_ + 1) != 0) ThrowCallError(L, *core_, top_);
}

void CallFrame::ResultMismatch(const std::string& expected) {
  throw LuaError("the script function returned " + Describe(L, top_ + 2) + " where " + expected +
                 " was expected");
}

}  // namespace lua_detail

LuaRef LuaRef::FromStack(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return {};
  return LuaRef(lua_detail::NewBlock(L, index));
}

void LuaRef::Release() {
  if (!block_) return;
  block_->Unref();
  block_->released = true;
}

int LuaRef::Type() const {
  lua_State* L = PushOnMain();
  if (!L) return LUA_TNIL;
  const int type = lua_type(L, -1);
  lua_pop(L, 1);
  return type;
}

void LuaRef::Push(lua_State* L) const {
  // The registry is common to all coroutines of a state, so `L` need not be the main thread.
  if (IsAlive())
    lua_rawgeti(L, LUA_REGISTRYINDEX, block_->ref);
  else
    lua_pushnil(L);
}

bool LuaRef::operator==(const LuaRef& other) const {
  const bool alive = IsAlive();
  if (alive != other.IsAlive()) return false;
  if (!alive) return true;
  // Copies match by block; separate references to one value have different blocks and need the raw
  // comparison below.
  if (block_ == other.block_) return true;
  lua_State* L = block_->core->L;
  Push(L);
  other.Push(L);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

lua_State* LuaRef::PushOnMain() const {
  if (!IsAlive()) return nullptr;
  lua_State* L = block_->core->L;
  lua_rawgeti(L, LUA_REGISTRYINDEX, block_->ref);
  return L;
}

LuaFunction LuaFunction::FromStack(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TFUNCTION) return {};
  return LuaFunction(LuaRef::FromStack(L, index));
}

LuaTable LuaTable::FromStack(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE) return {};
  return LuaTable(LuaRef::FromStack(L, index));
}

// On success the table and the value stay on the stack, and the caller pops both; on an error the
// table is dropped before the throw.
lua_State* LuaTable::PushField(std::string_view key) const {
  lua_State* L = PushOnMain();
  if (!L) return nullptr;
  const int top = lua_gettop(L);
  lua_pushcfunction(L, lua_detail::GetField);
  lua_pushvalue(L, top);
  lua_pushlstring(L, key.data(), key.size());
  if (lua_detail::CallProtected(L, *block_->core, 2, 1, 0) != 0) {
    // A script can raise any value, such as a table, so a fixed text stands in when it is not a
    // string or number.
    std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error in a metamethod";
    lua_settop(L, top - 1);
    throw LuaError(std::move(message));
  }
  return L;
}

void LuaTable::SetField(lua_State* L, std::string_view key) const {
  const int top = lua_gettop(L) - 2;
  lua_pushcfunction(L, lua_detail::SetFieldProtected);
  // The stack goes from table, value, function to function, table, value; the key is then pushed
  // and moved under the value, giving function, table, key, value.
  lua_insert(L, -3);
  lua_pushlstring(L, key.data(), key.size());
  lua_insert(L, -2);
  if (lua_detail::CallProtected(L, *block_->core, 3, 0, 0) != 0) {
    std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "error in a metamethod";
    lua_settop(L, top);
    throw LuaError(std::move(message));
  }
  lua_settop(L, top);
}

LuaFunction LuaTable::GetFunction(std::string_view key) const {
  lua_State* L = PushField(key);
  if (!L) return {};
  LuaFunction f = LuaFunction::FromStack(L, -1);
  // The new reference has its own registry entry, so the value outlives this pop.
  lua_pop(L, 2);
  return f;
}

LuaTable LuaTable::GetTable(std::string_view key) const {
  lua_State* L = PushField(key);
  if (!L) return {};
  LuaTable t = LuaTable::FromStack(L, -1);
  lua_pop(L, 2);
  return t;
}

LuaTable LuaTable::GetMetatable() const {
  lua_State* L = PushOnMain();
  if (!L) return {};
  LuaTable meta;
  // lua_getmetatable pushes nothing when there is no metatable, hence the extra pop only inside
  // the branch.
  if (lua_getmetatable(L, -1)) {
    meta = LuaTable::FromStack(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return meta;
}

}  // namespace engine
