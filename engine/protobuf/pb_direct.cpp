#include "engine/protobuf/pb_direct.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/protobuf/pb_codec.h"
#include "engine/protobuf/pb_wire.h"

namespace engine {
namespace {

// ---- the library's values and tables, as far as they are read here ----
//
// A value is 64 bits: a double, or a tag in the top 17 bits (read sign-extended) over a 47-bit reference.
// A table holds its integer keys from 0 below `asize` in an array, the rest in a hash part of `hmask` + 1
// nodes, chained from the node a key's hash picks; a string key's hash is the number the string was given
// when it was interned.

using Bits = std::uint64_t;

constexpr Bits kReference = (Bits{1} << 47) - 1;
constexpr std::uint32_t kNil = ~0u;
constexpr std::uint32_t kFalse = ~1u;
constexpr std::uint32_t kTrue = ~2u;
constexpr std::uint32_t kString = ~4u;
constexpr std::uint32_t kTable = ~11u;
constexpr std::uint32_t kMostNumber = ~13u;  // tags up to it are doubles

std::uint32_t TagOf(Bits v) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(v) >> 47);
}

struct Node;

struct Table {
  Bits nextgc;
  std::uint8_t marked;
  std::uint8_t gct;
  std::uint8_t nomm;
  std::int8_t colo;
  const Bits* array;
  Bits gclist;
  Bits metatable;
  const Node* node;
  std::uint32_t asize;
  std::uint32_t hmask;
  Bits freetop;
};
static_assert(offsetof(Table, array) == 16 && offsetof(Table, node) == 40 && offsetof(Table, asize) == 48 &&
              sizeof(Table) == 64);

struct Node {
  Bits val;
  Bits key;
  const Node* next;
};
static_assert(sizeof(Node) == 24);

struct String {
  Bits nextgc;
  std::uint8_t marked;
  std::uint8_t gct;
  std::uint8_t reserved;
  std::uint8_t hashalg;
  std::uint32_t sid;
  std::uint32_t hash;
  std::uint32_t len;
};
static_assert(sizeof(String) == 24);

constexpr std::uint8_t kStringObject = 4;  // ~kString, as objects carry it
constexpr std::uint8_t kTableObject = 11;

const Table* TableAt(Bits v) {
  return reinterpret_cast<const Table*>(static_cast<std::uintptr_t>(v & kReference));
}
const String* StringAt(Bits v) {
  return reinterpret_cast<const String*>(static_cast<std::uintptr_t>(v & kReference));
}
std::string_view TextOf(const String* s) {
  return {reinterpret_cast<const char*>(s + 1), s->len};
}
// The interned string behind the text lua_tolstring gave.
const String* StringOfText(const char* text) {
  return reinterpret_cast<const String*>(text) - 1;
}
Bits KeyOf(const String* s) {
  return (Bits{kString} << 47) | static_cast<Bits>(reinterpret_cast<std::uintptr_t>(s));
}

// The value under the string key `key` (made by KeyOf), or null when there is none (a nil value counts as
// none).
const Bits* Get(const Table* t, const String* s, Bits key) {
  const Node* n = t->node + (s->sid & t->hmask);
  do {
    if (n->key == key) return TagOf(n->val) == kNil ? nullptr : &n->val;
    n = n->next;
  } while (n);
  return nullptr;
}

// The length the library's raw length gives, or -1 where it would search the hash part.
std::int64_t LengthOf(const Table* t) {
  std::size_t hi = t->asize;
  if (hi) --hi;
  if (hi > 0 && TagOf(t->array[hi]) == kNil) {
    std::size_t lo = 0;
    while (hi - lo > 1) {
      const std::size_t mid = (lo + hi) / 2;
      if (TagOf(t->array[mid]) == kNil)
        hi = mid;
      else
        lo = mid;
    }
    return static_cast<std::int64_t>(lo);
  }
  return t->hmask ? -1 : static_cast<std::int64_t>(hi);
}

double NumberOf(Bits v) {
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// ---- the probe ----

// Builds tables through the library and reads them back here; any answer that differs turns the reader
// off for the process. The first read is one no other layout can pass by chance and that stays inside the
// table's memory in any: a small table's array part follows its header.
bool Probe(lua_State* L) {
  if (LUAJIT_VERSION_NUM != 20100 || sizeof(void*) != 8) return false;
  const int top = lua_gettop(L);
  if (!lua_checkstack(L, 8)) return false;
  bool ok = true;
  lua_createtable(L, 4, 0);
  const int t = lua_gettop(L);
  for (int i = 1; i <= 3; ++i) {
    lua_pushnumber(L, i * 10.5);
    lua_rawseti(L, t, i);
  }
  // Enough keys that some share a chain.
  char name[16];
  for (int i = 0; i < 40; ++i) {
    std::snprintf(name, sizeof name, "k%d", i);
    lua_pushnumber(L, -i - 0.25);
    lua_setfield(L, t, name);
  }
  lua_pushboolean(L, 1);
  lua_setfield(L, t, "yes");
  lua_pushboolean(L, 0);
  lua_setfield(L, t, "no");
  lua_pushliteral(L, "text");
  lua_setfield(L, t, "str");
  lua_createtable(L, 0, 0);
  lua_setfield(L, t, "sub");
  const auto* table = static_cast<const Table*>(lua_topointer(L, t));
  ok = table->array == reinterpret_cast<const Bits*>(table + 1) && table->gct == kTableObject &&
       table->asize >= 4 && LengthOf(table) == 3 && static_cast<std::int64_t>(lua_objlen(L, t)) == 3;
  for (int i = 1; ok && i <= 3; ++i) ok = NumberOf(table->array[i]) == i * 10.5;
  const auto key = [&](const char* k) {
    lua_pushstring(L, k);
    const String* s = StringOfText(lua_tostring(L, -1));
    lua_pop(L, 1);  // the table keeps it alive, or the key is absent
    return s;
  };
  for (int i = 0; ok && i < 40; ++i) {
    std::snprintf(name, sizeof name, "k%d", i);
    const String* s = key(name);
    const Bits* v = Get(table, s, KeyOf(s));
    ok = s->gct == kStringObject && TextOf(s) == name && v && TagOf(*v) <= kMostNumber &&
         NumberOf(*v) == -i - 0.25;
  }
  if (ok) {
    const String* yes = key("yes");
    const String* no = key("no");
    const String* str = key("str");
    const String* sub = key("sub");
    const Bits* y = Get(table, yes, KeyOf(yes));
    const Bits* n = Get(table, no, KeyOf(no));
    const Bits* s = Get(table, str, KeyOf(str));
    const Bits* b = Get(table, sub, KeyOf(sub));
    lua_getfield(L, t, "sub");
    ok = y && TagOf(*y) == kTrue && n && TagOf(*n) == kFalse && s && TagOf(*s) == kString &&
         TextOf(StringAt(*s)) == "text" && b && TagOf(*b) == kTable && TableAt(*b) == lua_topointer(L, -1);
    lua_pop(L, 1);
  }
  // A hole, and the library's border of it.
  if (ok) {
    lua_pushnil(L);
    lua_rawseti(L, t, 2);
    ok = LengthOf(table) == static_cast<std::int64_t>(lua_objlen(L, t));
  }
  // The hash part walked in the order of lua_next.
  if (ok) {
    lua_createtable(L, 0, 0);
    const int m = lua_gettop(L);
    for (int i = 0; i < 12; ++i) {
      std::snprintf(name, sizeof name, "m%d", i * 7);
      lua_pushnumber(L, i);
      lua_setfield(L, m, name);
    }
    const auto* map = static_cast<const Table*>(lua_topointer(L, m));
    std::uint32_t at = 0;
    lua_pushnil(L);
    while (ok && lua_next(L, m)) {
      while (at <= map->hmask && TagOf(map->node[at].val) == kNil) ++at;
      ok = at <= map->hmask && TagOf(map->node[at].key) == kString &&
           StringAt(map->node[at].key) == StringOfText(lua_tostring(L, -2));
      ++at;
      lua_pop(L, 1);
    }
    while (ok && at <= map->hmask && TagOf(map->node[at].val) == kNil) ++at;
    ok = ok && at == map->hmask + 1;
  }
  lua_settop(L, top);
  return ok;
}

std::atomic<int> gReads{-1};  // -1 until probed; then 1 or 0
std::atomic<bool> gOff{false};
std::atomic<std::uint64_t> gEncodes{0};

// ---- the encoder ----

class Encoder {
 public:
  Encoder(lua_State* L, int cache, int maxDepth, std::string& out)
      : L(L), cache_(cache), maxDepth_(maxDepth), w_(out) {}

  bool Encode(const PbMessagePlan& plan, const Table* t) {
    if (!Collect(plan) || !Message(plan, t, 0)) return false;
    w_.Finish();
    return true;
  }

 private:
  static constexpr int kMostPlans = 64;

  struct Keys {
    const PbMessagePlan* plan = nullptr;
    const Bits* names = nullptr;  // the name array's slots, by field index + 1
  };

  // Makes (or finds) the name arrays of every plan the message can reach before any table is read: making
  // one may run the collector, and with it a finalizer that changes the tables.
  bool Collect(const PbMessagePlan& top) {
    if (!Add(top)) return false;
    for (int i = 0; i < used_; ++i)
      for (const PbFieldPlan& f : keys_[i].plan->fields)
        if (f.message && !Add(*f.message)) return false;
    return true;
  }
  bool Add(const PbMessagePlan& plan) {
    for (int i = 0; i < used_; ++i)
      if (keys_[i].plan == &plan) return true;
    if (used_ == kMostPlans) return false;
    PbPushNames(L, cache_, plan);
    const auto* names = static_cast<const Table*>(lua_topointer(L, -1));
    lua_pop(L, 1);  // the cache keeps it
    const std::size_t count = plan.fields.size();
    if (count > 0 && names->asize <= count) return false;
    for (std::size_t k = 1; k <= count; ++k)
      if (TagOf(names->array[k]) != kString) return false;
    keys_[used_++] = {&plan, names->array};
    return true;
  }
  const Bits* NamesOf(const PbMessagePlan& plan) const {
    for (int i = 0; i < used_; ++i)
      if (keys_[i].plan == &plan) return keys_[i].names;
    return nullptr;
  }

  bool Message(const PbMessagePlan& plan, const Table* t, int depth) {
    const Bits* names = NamesOf(plan);
    if (!names) return false;
    for (const PbFieldPlan& f : plan.fields) {
      const Bits key = names[f.index + 1];
      const Bits* v = Get(t, StringAt(key), key);
      if (!v) continue;
      const bool ok = f.map                 ? Map(f, *v, depth)
                      : f.repeated          ? Repeated(f, *v, depth)
                      : PbIsMessage(f.kind) ? Nested(f, *v, depth)
                                            : Value(f, *v, f.tagSize, !f.presence);
      if (!ok) return false;
    }
    return true;
  }

  // A value's 64 bits, read as PbWriteValue asks; anything but the plain case is the checked encoder's
  // (a fraction, a number beyond 2^53 or its field's range, text that is no whole number in range, an enum
  // name it lacks). Decimal text for an integer is read as the checked encoder reads it.
  struct Read {
    Bits v;
    bool Signed(const PbFieldPlan&, std::int64_t lo, std::int64_t hi, std::int64_t& n) const {
      if (TagOf(v) == kString)
        return PbWholeText(TextOf(StringAt(v)), n) == std::errc() && n >= lo && n <= hi;
      return TagOf(v) <= kMostNumber && PbExactSigned(NumberOf(v), lo, hi, n);
    }
    bool Unsigned(const PbFieldPlan&, std::uint64_t hi, std::uint64_t& n) const {
      if (TagOf(v) == kString) return PbWholeText(TextOf(StringAt(v)), n) == std::errc() && n <= hi;
      return TagOf(v) <= kMostNumber && PbExactUnsigned(NumberOf(v), hi, n);
    }
    bool Number(const PbFieldPlan&, double& d) const {
      if (TagOf(v) > kMostNumber) return false;
      d = NumberOf(v);
      return true;
    }
    bool Boolean(const PbFieldPlan&, bool& b) const {
      b = TagOf(v) == kTrue;
      return b || TagOf(v) == kFalse;
    }
    bool Enum(const PbFieldPlan& f, std::int64_t& i) const {
      if (TagOf(v) != kString) return Signed(f, INT32_MIN, INT32_MAX, i);
      const auto it = f.enumType->byName.find(TextOf(StringAt(v)));
      if (it == f.enumType->byName.end()) return false;
      i = it->second;
      return true;
    }
    bool Text(const PbFieldPlan&, std::string_view& s) const {
      if (TagOf(v) != kString) return false;
      s = TextOf(StringAt(v));
      return true;
    }
    static bool NotScalar(const PbFieldPlan&) { return false; }
  };

  // One value of `f`'s kind after the first `tagSize` bytes of its tag.
  bool Value(const PbFieldPlan& f, Bits v, int tagSize, bool skipZero) {
    Read read{v};
    return PbWriteValue(w_, f, tagSize, skipZero, read);
  }

  bool Nested(const PbFieldPlan& f, Bits v, int depth) {
    if (TagOf(v) != kTable || depth + 1 > maxDepth_) return false;
    w_.PutTag(f);
    if (f.kind == PbKind::Group) {
      if (!Message(*f.message, TableAt(v), depth + 1)) return false;
      w_.Tag(f.number, kPbEndGroup);
      return true;
    }
    const std::size_t mark = w_.BeginLength();
    if (!Message(*f.message, TableAt(v), depth + 1)) return false;
    w_.EndLength(mark);
    return true;
  }

  // The elements 1..n, all in the array part and none nil.
  bool Repeated(const PbFieldPlan& f, Bits v, int depth) {
    if (TagOf(v) != kTable) return false;
    const Table* t = TableAt(v);
    const std::int64_t n = LengthOf(t);
    if (n <= 0) return n == 0;
    std::size_t mark = 0;
    if (f.packed) {
      w_.PutTag(f);
      mark = w_.BeginLength();
    }
    const Bits* array = t->array;
    const int tagSize = f.packed ? 0 : f.tagSize;
    for (std::int64_t i = 1; i <= n; ++i) {
      const Bits e = array[i];
      if (TagOf(e) == kNil) return false;
      if (!(PbIsMessage(f.kind) ? Nested(f, e, depth) : Value(f, e, tagSize, false))) return false;
    }
    if (f.packed) w_.EndLength(mark);
    return true;
  }

  // The entries of the hash part, in the order lua_next walks them; a key in the array part is the checked
  // encoder's.
  bool Map(const PbFieldPlan& f, Bits v, int depth) {
    if (TagOf(v) != kTable || depth + 1 > maxDepth_) return false;
    const Table* t = TableAt(v);
    for (std::uint32_t i = 0; i < t->asize; ++i)
      if (TagOf(t->array[i]) != kNil) return false;
    const PbFieldPlan& keyField = f.message->fields[0];
    const PbFieldPlan& valueField = f.message->fields[1];
    for (std::uint32_t i = 0; i <= t->hmask; ++i) {
      const Node& n = t->node[i];
      if (TagOf(n.val) == kNil) continue;
      w_.PutTag(f);
      const std::size_t mark = w_.BeginLength();
      if (!Value(keyField, n.key, keyField.tagSize, false)) return false;
      if (!(PbIsMessage(valueField.kind) ? Nested(valueField, n.val, depth + 1)
                                         : Value(valueField, n.val, valueField.tagSize, false)))
        return false;
      w_.EndLength(mark);
    }
    return true;
  }

  lua_State* L;
  int cache_;
  int maxDepth_;
  PbWriter w_;
  Keys keys_[kMostPlans];
  int used_ = 0;
};

}  // namespace

bool PbDirectReads(lua_State* L) {
  if (gOff) return false;
  if (gReads < 0) gReads = Probe(L) ? 1 : 0;
  return gReads == 1;
}

void SetPbDirectReads(bool on) {
  gOff = !on;
}

std::uint64_t PbDirectEncodes() {
  return gEncodes.load(std::memory_order_relaxed);
}

bool PbDirectEncode(lua_State* L, int index, int cache, const PbMessagePlan& plan, int maxDepth,
                    std::string& out) {
  if (lua_type(L, index) != LUA_TTABLE) return false;
  Encoder encoder(L, cache, maxDepth, out);
  if (!encoder.Encode(plan, static_cast<const Table*>(lua_topointer(L, index)))) return false;
  gEncodes.fetch_add(1, std::memory_order_relaxed);
  return true;
}

}  // namespace engine
