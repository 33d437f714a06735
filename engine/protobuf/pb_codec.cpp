#include "engine/protobuf/pb_codec.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include "engine/protobuf/pb_direct.h"
#include "engine/protobuf/pb_wire.h"

namespace engine {
namespace {

namespace gpb = google::protobuf;

constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;
constexpr std::int64_t kExact = std::int64_t{1} << 53;

// Repeated fields of these kinds may come packed.
bool IsPackable(PbKind kind) {
  return kind != PbKind::String && kind != PbKind::Bytes && !PbIsMessage(kind);
}

int Depth(const PbLimits& limits) {
  return std::clamp(limits.maxDepth, 0, PbLimits::kMostDepth);
}

std::int64_t Elements(const PbLimits& limits) {
  return std::max<std::int64_t>(1, limits.maxElements);
}

std::string NestingReason(const PbLimits& limits) {
  return fmt::format("messages nested deeper than {} levels", Depth(limits));
}

// A number for a message: "nan" whatever its sign bit, "inf", "-inf", or the shortest form that reads back.
std::string NumberText(double d) {
  return std::isnan(d) ? "nan" : fmt::format("{}", d);
}

std::string TypeName(const PbFieldPlan& f) {
  return f.field->type_name();
}

}  // namespace

int PbPushNames(lua_State* L, int cache, const PbMessagePlan& plan) {
  lua_rawgeti(L, cache, plan.id);
  if (lua_type(L, -1) == LUA_TTABLE) return lua_gettop(L);
  lua_pop(L, 1);
  lua_createtable(L, static_cast<int>(plan.fields.size()), 0);
  for (const PbFieldPlan& f : plan.fields) {
    lua_pushlstring(L, f.name.data(), f.name.size());
    lua_rawseti(L, -2, static_cast<int>(f.index) + 1);
  }
  lua_pushvalue(L, -1);
  lua_rawseti(L, cache, plan.id);
  return lua_gettop(L);
}

namespace {

void PushName(lua_State* L, int names, const PbFieldPlan& f) {
  lua_rawgeti(L, names, static_cast<int>(f.index) + 1);
}

// ---- encoding ----

class Encoder {
 public:
  // Reserves, above the stack's top, the slots where the call keeps the name arrays of the first plans it
  // meets and the names themselves of those it meets again; the caller sets the top back.
  Encoder(lua_State* L, int cache, const PbLimits& limits, std::string& out, PbError& error)
      : L(L), cache_(cache), maxDepth_(Depth(limits)), limits_(limits), w_(out), error_(error) {
    firstNames_ = lua_gettop(L) + 1;
    const bool room = lua_checkstack(L, kKeptNames + kNameSlots + 2);
    namesKept_ = room ? kKeptNames : 0;
    nextSlot_ = firstNames_ + namesKept_;
    endSlots_ = nextSlot_ + (room ? kNameSlots : 0);
    top_ = endSlots_ - 1;
    lua_settop(L, top_);
  }

  // The table at `t` as a `plan` message.
  bool Encode(const PbMessagePlan& plan, int t) {
    lua_pushvalue(L, t);
    return Message(plan, ++top_, 0);
  }

  // Trims the output to what was written.
  void Finish() { w_.Finish(); }

  // The table at `t` as the fields of `plan`. Every call into Lua counts here, so the values read are
  // left on the stack and dropped a batch at a time (those the nested messages leave count with the
  // batch, which the caller drops in turn), the stack's top is kept here rather than asked for, and each
  // value's type is read once and handed down. A failure leaves the stack to the caller.
  bool Message(const PbMessagePlan& plan, int t, int depth) {
    // Room for a few levels at a time: each takes its names, a batch of values and a batch of elements.
    if (depth % 4 == 0 && !lua_checkstack(L, 4 * (2 * kBatch + 6))) return Fail("the Lua stack is exhausted");
    const Names names = NamesOf(plan);
    const int base = top_;
    for (const PbFieldPlan& f : plan.fields) {
      if (top_ - base >= kBatch) {
        top_ = base;
        lua_settop(L, base);
      }
      PushName(names, f);
      lua_rawget(L, t);
      const int v = ++top_;
      const int type = lua_type(L, v);
      if (type == LUA_TNIL) continue;
      const bool ok = f.map        ? Map(f, v, type, depth)
                      : f.repeated ? Repeated(f, v, type, depth)
                                   : Singular(f, v, type, depth);
      if (!ok) {
        error_.path.push_back("." + std::string(f.name));
        return false;
      }
    }
    return true;
  }

 private:
  // Values read and left on the stack before they are dropped together.
  static constexpr int kBatch = 16;
  // Plans whose name arrays the call keeps in slots of their own; those of other plans are fetched from the
  // cache for each message.
  static constexpr int kKeptNames = 8;
  // Slots for the names of kept plans met more than once (the elements of repeated fields, mostly): a name
  // copied from a slot is a cheaper call than one read from its array.
  static constexpr int kNameSlots = 48;

  // Where a message finds its field names: the stack index of its plan's name array (a kept slot, or pushed
  // and dropped with the message's values), and the first of the slots holding the names themselves, if
  // any.
  struct Names {
    int table = 0;
    int first = 0;
  };

  // Copied to slots the second time a plan is met, while they last.
  Names NamesOf(const PbMessagePlan& plan) {
    for (int i = 0; i < namesUsed_; ++i) {
      Kept& kept = kept_[i];
      if (kept.plan != &plan) continue;
      const int count = static_cast<int>(plan.fields.size());
      if (kept.first == 0 && count <= endSlots_ - nextSlot_) {
        kept.first = nextSlot_;
        nextSlot_ += count;
        for (int k = 0; k < count; ++k) {
          lua_rawgeti(L, firstNames_ + i, k + 1);
          lua_replace(L, kept.first + k);
        }
      }
      return {firstNames_ + i, kept.first};
    }
    const int table = PbPushNames(L, cache_, plan);
    if (namesUsed_ == namesKept_) {
      top_ = table;
      return {table, 0};
    }
    const int slot = firstNames_ + namesUsed_;
    lua_replace(L, slot);
    kept_[namesUsed_++].plan = &plan;
    return {slot, 0};
  }

  void PushName(const Names& names, const PbFieldPlan& f) {
    if (names.first != 0)
      lua_pushvalue(L, names.first + static_cast<int>(f.index));
    else
      lua_rawgeti(L, names.table, static_cast<int>(f.index) + 1);
  }

  bool Fail(std::string reason) {
    error_.reason = std::move(reason);
    return false;
  }
  bool Expected(const char* what, int v) {
    return Fail(fmt::format("{} expected, got {}", what, luaL_typename(L, v)));
  }

  // ---- Lua values to wire values ----

  // The exact whole numbers first; anything else takes the full checks.
  [[gnu::always_inline]] bool Signed(int v, int type, std::int64_t lo, std::int64_t hi, const PbFieldPlan& f,
                                     std::int64_t& n) {
    if (type == LUA_TNUMBER && PbExactSigned(lua_tonumber(L, v), lo, hi, n)) return true;
    return CheckedSigned(v, type, lo, hi, f, n);
  }
  [[gnu::always_inline]] bool Unsigned(int v, int type, std::uint64_t hi, const PbFieldPlan& f,
                                       std::uint64_t& n) {
    if (type == LUA_TNUMBER && PbExactUnsigned(lua_tonumber(L, v), hi, n)) return true;
    return CheckedUnsigned(v, type, hi, f, n);
  }

  [[gnu::noinline]] bool CheckedSigned(int v, int type, std::int64_t lo, std::int64_t hi,
                                       const PbFieldPlan& f, std::int64_t& n) {
    if (type == LUA_TNUMBER) {
      const double d = lua_tonumber(L, v);
      if (!(d == std::floor(d)) || !std::isfinite(d))
        return Fail(fmt::format("whole number expected for {}, got {}", TypeName(f), NumberText(d)));
      if (d < -kTwo63 || d >= kTwo63) return OutOfRange(f, NumberText(d));
      n = static_cast<std::int64_t>(d);
    } else if (type == LUA_TSTRING) {
      std::size_t size = 0;
      const char* s = lua_tolstring(L, v, &size);
      const std::errc ec = PbWholeText(std::string_view(s, size), n);
      if (ec == std::errc::result_out_of_range)
        return OutOfRange(f, std::string(s, std::min<std::size_t>(size, 40)));
      if (ec != std::errc()) return NotIntegerText(f, s, size);
    } else {
      return Fail(fmt::format("integer expected for {}, got {}", TypeName(f), luaL_typename(L, v)));
    }
    if (n < lo || n > hi) return OutOfRange(f, std::to_string(n));
    return true;
  }

  [[gnu::noinline]] bool CheckedUnsigned(int v, int type, std::uint64_t hi, const PbFieldPlan& f,
                                         std::uint64_t& n) {
    if (type == LUA_TNUMBER) {
      const double d = lua_tonumber(L, v);
      if (!(d == std::floor(d)) || !std::isfinite(d))
        return Fail(fmt::format("whole number expected for {}, got {}", TypeName(f), NumberText(d)));
      if (d < 0 || d >= kTwo64) return OutOfRange(f, NumberText(d));
      n = static_cast<std::uint64_t>(d);
    } else if (type == LUA_TSTRING) {
      std::size_t size = 0;
      const char* s = lua_tolstring(L, v, &size);
      const std::errc ec = PbWholeText(std::string_view(s, size), n);
      if (ec == std::errc::result_out_of_range)
        return OutOfRange(f, std::string(s, std::min<std::size_t>(size, 40)));
      if (ec != std::errc()) return NotIntegerText(f, s, size);
    } else {
      return Fail(fmt::format("integer expected for {}, got {}", TypeName(f), luaL_typename(L, v)));
    }
    if (n > hi) return OutOfRange(f, std::to_string(n));
    return true;
  }

  bool OutOfRange(const PbFieldPlan& f, const std::string& value) {
    return Fail(fmt::format("{} is out of the range of {}", value, TypeName(f)));
  }
  bool NotIntegerText(const PbFieldPlan& f, const char* s, std::size_t size) {
    return Fail(fmt::format("integer expected for {}, got the text \"{}\"", TypeName(f),
                            std::string_view(s, std::min<std::size_t>(size, 40))));
  }

  // The value at a stack slot, read as PbWriteValue asks, with the encoder's conversions and errors.
  struct Slot {
    Encoder& e;
    int v;
    int type;
    [[gnu::always_inline]] bool Signed(const PbFieldPlan& f, std::int64_t lo, std::int64_t hi,
                                       std::int64_t& n) {
      return e.Signed(v, type, lo, hi, f, n);
    }
    [[gnu::always_inline]] bool Unsigned(const PbFieldPlan& f, std::uint64_t hi, std::uint64_t& n) {
      return e.Unsigned(v, type, hi, f, n);
    }
    bool Number(const PbFieldPlan&, double& d) {
      if (type != LUA_TNUMBER) return e.Expected("number", v);
      d = lua_tonumber(e.L, v);
      return true;
    }
    bool Boolean(const PbFieldPlan&, bool& b) {
      if (type != LUA_TBOOLEAN) return e.Expected("boolean", v);
      b = lua_toboolean(e.L, v) != 0;
      return true;
    }
    bool Enum(const PbFieldPlan& f, std::int64_t& i) { return e.EnumNumber(f, v, type, i); }
    bool Text(const PbFieldPlan&, std::string_view& s) {
      if (type != LUA_TSTRING) return e.Expected("string", v);
      std::size_t n = 0;
      const char* text = lua_tolstring(e.L, v, &n);
      s = {text, n};
      return true;
    }
    bool NotScalar(const PbFieldPlan&) { return e.Fail("not a scalar field"); }
  };

  // Writes the value at `v`, of Lua type `type`, as one value of `f`'s kind after the first `tagSize` bytes
  // of its tag (none inside a packed run).
  [[gnu::always_inline]] bool Value(const PbFieldPlan& f, int v, int type, int tagSize, bool skipZero) {
    Slot slot{*this, v, type};
    return PbWriteValue(w_, f, tagSize, skipZero, slot);
  }

  [[gnu::noinline]] bool EntryValue(const PbFieldPlan& f, int v, int type) {
    return Value(f, v, type, f.tagSize, false);
  }

  bool EnumNumber(const PbFieldPlan& f, int v, int type, std::int64_t& i) {
    if (type == LUA_TSTRING) {
      std::size_t size = 0;
      const char* name = lua_tolstring(L, v, &size);
      auto it = f.enumType->byName.find(std::string_view(name, size));
      if (it == f.enumType->byName.end())
        return Fail(fmt::format("\"{}\" is no value of the enum {}",
                                std::string_view(name, std::min<std::size_t>(size, 40)),
                                f.enumType->descriptor->full_name()));
      i = it->second;
      return true;
    }
    if (type != LUA_TNUMBER)
      return Fail(fmt::format("enum value name or number expected, got {}", luaL_typename(L, v)));
    return Signed(v, type, INT32_MIN, INT32_MAX, f, i);
  }

  // ---- fields ----

  // A message or group value: the table at `v`.
  bool Nested(const PbFieldPlan& f, int v, int type, int depth) {
    if (type != LUA_TTABLE) return Expected("table", v);
    if (depth + 1 > maxDepth_) return Fail(NestingReason(limits_));
    if (f.kind == PbKind::Group) {
      w_.PutTag(f);
      if (!Message(*f.message, v, depth + 1)) return false;
      w_.Tag(f.number, kPbEndGroup);
      return true;
    }
    w_.PutTag(f);
    const std::size_t mark = w_.BeginLength();
    if (!Message(*f.message, v, depth + 1)) return false;
    w_.EndLength(mark);
    return true;
  }

  bool Singular(const PbFieldPlan& f, int v, int type, int depth) {
    if (PbIsMessage(f.kind)) return Nested(f, v, type, depth);
    return Value(f, v, type, f.tagSize, !f.presence);
  }

  // The elements are left on the stack and dropped a batch at a time (Message made room for them).
  bool Repeated(const PbFieldPlan& f, int v, int type, int depth) {
    if (type != LUA_TTABLE) return Expected("table (an array)", v);
    const int n = static_cast<int>(lua_objlen(L, v));
    if (n == 0) return true;
    std::size_t mark = 0;
    if (f.packed) {
      w_.PutTag(f);
      mark = w_.BeginLength();
    }
    for (int i = 1; i <= n; ++i) {
      if (top_ - v >= kBatch) {
        top_ = v;
        lua_settop(L, v);
      }
      lua_rawgeti(L, v, i);
      const int e = ++top_;
      const int elementType = lua_type(L, e);
      bool ok = true;
      if (PbIsMessage(f.kind)) {
        ok = Nested(f, e, elementType, depth);
      } else {
        ok = Value(f, e, elementType, f.packed ? 0 : f.tagSize, false);
      }
      if (!ok) {
        error_.path.push_back(fmt::format("[{}]", i));
        return false;
      }
    }
    if (f.packed) w_.EndLength(mark);
    return true;
  }

  bool Map(const PbFieldPlan& f, int v, int type, int depth) {
    if (type != LUA_TTABLE) return Expected("table", v);
    if (depth + 1 > maxDepth_) return Fail(NestingReason(limits_));
    const PbFieldPlan& keyField = f.message->fields[0];
    const PbFieldPlan& valueField = f.message->fields[1];
    lua_pushnil(L);
    const int key = ++top_;
    const int value = key + 1;
    while (lua_next(L, v)) {
      top_ = value;
      w_.PutTag(f);
      const std::size_t mark = w_.BeginLength();
      // Entries always carry their key and value, as the C++ library writes them.
      bool ok = EntryValue(keyField, key, lua_type(L, key));
      if (ok) {
        ok = PbIsMessage(valueField.kind) ? Nested(valueField, value, lua_type(L, value), depth + 1)
                                          : EntryValue(valueField, value, lua_type(L, value));
      }
      if (!ok) {
        error_.path.push_back("[" + KeyText(key) + "]");
        return false;
      }
      w_.EndLength(mark);
      top_ = key;
      lua_settop(L, key);
    }
    top_ = key - 1;
    return true;
  }

  std::string KeyText(int key) {
    switch (lua_type(L, key)) {
      case LUA_TNUMBER:
        return NumberText(lua_tonumber(L, key));
      case LUA_TBOOLEAN:
        return lua_toboolean(L, key) ? "true" : "false";
      case LUA_TSTRING: {
        std::size_t size = 0;
        const char* s = lua_tolstring(L, key, &size);
        return "\"" + std::string(s, std::min<std::size_t>(size, 40)) + "\"";
      }
      default:
        return luaL_typename(L, key);
    }
  }

  lua_State* L;
  int cache_;
  int maxDepth_;
  const PbLimits& limits_;
  PbWriter w_;
  PbError& error_;
  int top_ = 0;  // the stack's top, as the calls here leave it
  struct Kept {
    const PbMessagePlan* plan = nullptr;
    int first = 0;  // of its names' slots; 0 until it is met again
  };
  int firstNames_ = 0;
  int namesKept_ = 0;
  int namesUsed_ = 0;
  Kept kept_[kKeptNames] = {};
  int nextSlot_ = 0;  // the first free name slot
  int endSlots_ = 0;
};

// ---- decoding ----

using Byte = std::uint8_t;

class Decoder {
 public:
  Decoder(lua_State* L, int cache, const PbLimits& limits, PbError& error)
      : L(L), cache_(cache), maxDepth_(Depth(limits)), limits_(limits), error_(error) {}

  // Counts one value stored into the decoded tables (the top table counts as one); false once the decode
  // has stored more than the limit allows.
  bool Store() {
    if (++stored_ <= Elements(limits_)) return true;
    return Fail(fmt::format("the message makes more than {} values", Elements(limits_)));
  }

  // Decodes [p, end) into the table on top of the stack; a `fresh` table then gets the zero values of the
  // fields that did not come. A group's fields end at its end tag (`group` is its field number; 0 for a
  // length-delimited message).
  bool Message(const PbMessagePlan& plan, const Byte*& p, const Byte* end, int depth, bool fresh,
               std::uint32_t group) {
    if (!lua_checkstack(L, 12)) return Fail("the Lua stack is exhausted");
    const int t = lua_gettop(L);
    const int names = PbPushNames(L, cache_, plan);
    Seen seen;
    const bool ok =
        Fields(plan, p, end, depth, group, t, names, seen) && (!fresh || Defaults(plan, t, names, seen));
    lua_settop(L, t);
    return ok;
  }

 private:
  // Which fields of a message came, by index; whether those beyond the first 256 came is looked up.
  struct Seen {
    static constexpr std::uint32_t kBits = 256;
    std::uint64_t words[kBits / 64] = {};
    void Set(std::uint32_t i) {
      if (i < kBits) words[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    // 1 or 0; -1 beyond the bits.
    int Has(std::uint32_t i) const {
      return i < kBits ? static_cast<int>(words[i / 64] >> (i % 64) & 1) : -1;
    }
  };

  bool Fields(const PbMessagePlan& plan, const Byte*& p, const Byte* end, int depth, std::uint32_t group,
              int t, int names, Seen& seen) {
    while (p < end) {
      std::uint64_t tag = 0;
      if (!Varint(p, end, tag)) return false;
      const auto wire = static_cast<unsigned>(tag & 7);
      if (tag >> 3 > 0x1FFFFFFF) return Fail(fmt::format("field number {} is out of range", tag >> 3));
      const auto number = static_cast<std::uint32_t>(tag >> 3);
      if (number == 0) return Fail("field number 0");
      if (wire == kPbEndGroup) {
        if (number == group) return true;
        return Fail(fmt::format("an end of group {} that no group opened", number));
      }
      const PbFieldPlan* f = plan.Find(number);
      if (!f) {
        if (!Skip(wire, number, p, end, depth)) {
          error_.path.push_back(fmt::format(".(field {})", number));
          return false;
        }
        continue;
      }
      if (!Field(*f, wire, p, end, t, names, depth)) {
        error_.path.push_back("." + std::string(f->name));
        return false;
      }
      seen.Set(f->index);
    }
    if (group != 0) return Fail(fmt::format("group {} has no end", group));
    return true;
  }

  bool Fail(std::string reason) {
    error_.reason = std::move(reason);
    return false;
  }

  bool Varint(const Byte*& p, const Byte* end, std::uint64_t& v) {
    if (p < end && *p < 0x80) {
      v = *p++;
      return true;
    }
    // Bits beyond the 64th are dropped, as the C++ library drops them.
    v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      if (p >= end) return Fail("truncated varint");
      const Byte b = *p++;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return Fail("varint longer than 10 bytes");
  }

  bool Length(const Byte*& p, const Byte* end, const Byte*& partEnd) {
    std::uint64_t n = 0;
    if (!Varint(p, end, n)) return false;
    if (n > static_cast<std::uint64_t>(end - p))
      return Fail(fmt::format("length {} is past the end of the input ({} bytes left)", n, end - p));
    partEnd = p + n;
    return true;
  }

  bool Fixed(const Byte*& p, const Byte* end, int bytes, std::uint64_t& v) {
    if (end - p < bytes) return Fail(fmt::format("truncated {}-byte value", bytes));
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    p += bytes;
    return true;
  }

  bool Skip(unsigned wire, std::uint32_t number, const Byte*& p, const Byte* end, int depth) {
    std::uint64_t v = 0;
    const Byte* partEnd = nullptr;
    switch (wire) {
      case kPbVarint:
        return Varint(p, end, v);
      case kPbFixed64:
        return Fixed(p, end, 8, v);
      case kPbFixed32:
        return Fixed(p, end, 4, v);
      case kPbLength:
        if (!Length(p, end, partEnd)) return false;
        p = partEnd;
        return true;
      case kPbStartGroup:
        if (depth + 1 > maxDepth_) return Fail(NestingReason(limits_));
        while (p < end) {
          std::uint64_t tag = 0;
          if (!Varint(p, end, tag)) return false;
          const auto w = static_cast<unsigned>(tag & 7);
          const std::uint64_t n = tag >> 3;
          if (w == kPbEndGroup) {
            if (n == number) return true;
            return Fail(fmt::format("an end of group {} inside group {}", n, number));
          }
          if (n == 0 || n > 0x1FFFFFFF) return Fail(fmt::format("field number {} is out of range", n));
          if (!Skip(w, static_cast<std::uint32_t>(n), p, end, depth + 1)) return false;
        }
        return Fail(fmt::format("group {} has no end", number));
      default:
        return Fail(fmt::format("invalid wire type {}", wire));
    }
  }

  bool WrongWire(const PbFieldPlan& f, unsigned wire) {
    return Fail(fmt::format("wire type {} does not fit a {} field", wire, TypeName(f)));
  }

  void PushSigned(std::int64_t v) { PbPushInt64(L, v); }
  void PushUnsigned(std::uint64_t v) { PbPushUInt64(L, v); }

  void PushEnum(const PbFieldPlan& f, std::int32_t number) {
    if (const std::string* name = f.enumType->NameOf(number))
      lua_pushlstring(L, name->data(), name->size());
    else
      lua_pushnumber(L, number);
  }

  // Reads one scalar of `f` (wire type checked by the caller) and pushes it.
  bool Value(const PbFieldPlan& f, const Byte*& p, const Byte* end) {
    std::uint64_t v = 0;
    switch (f.wireType) {
      case kPbVarint:
        if (!Varint(p, end, v)) return false;
        switch (f.kind) {
          case PbKind::Int32:
            lua_pushnumber(L, static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
            break;
          case PbKind::UInt32:
            lua_pushnumber(L, static_cast<std::uint32_t>(v));
            break;
          case PbKind::SInt32: {
            const auto u = static_cast<std::uint32_t>(v);
            lua_pushnumber(L, static_cast<std::int32_t>((u >> 1) ^ (~(u & 1) + 1)));
            break;
          }
          case PbKind::Int64:
            PushSigned(static_cast<std::int64_t>(v));
            break;
          case PbKind::UInt64:
            PushUnsigned(v);
            break;
          case PbKind::SInt64:
            PushSigned(static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1)));
            break;
          case PbKind::Bool:
            lua_pushboolean(L, v != 0);
            break;
          case PbKind::Enum:
            PushEnum(f, static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
            break;
          default:
            return Fail("not a varint field");
        }
        return true;
      case kPbFixed32: {
        if (!Fixed(p, end, 4, v)) return false;
        const auto u = static_cast<std::uint32_t>(v);
        if (f.kind == PbKind::Float) {
          float x = 0;
          std::memcpy(&x, &u, 4);
          lua_pushnumber(L, x);
        } else if (f.kind == PbKind::SFixed32) {
          lua_pushnumber(L, static_cast<std::int32_t>(u));
        } else {
          lua_pushnumber(L, u);
        }
        return true;
      }
      case kPbFixed64:
        if (!Fixed(p, end, 8, v)) return false;
        if (f.kind == PbKind::Double) {
          double x = 0;
          std::memcpy(&x, &v, 8);
          lua_pushnumber(L, x);
        } else if (f.kind == PbKind::SFixed64) {
          PushSigned(static_cast<std::int64_t>(v));
        } else {
          PushUnsigned(v);
        }
        return true;
      default: {
        const Byte* partEnd = nullptr;
        if (!Length(p, end, partEnd)) return false;
        lua_pushlstring(L, reinterpret_cast<const char*>(p), static_cast<std::size_t>(partEnd - p));
        p = partEnd;
        return true;
      }
    }
  }

  // Pushes the value a field without one reads as. False (nothing pushed) past the value limit.
  bool PushDefault(const PbFieldPlan& f) {
    switch (f.kind) {
      case PbKind::Bool:
        lua_pushboolean(L, 0);
        break;
      case PbKind::String:
      case PbKind::Bytes:
        lua_pushlstring(L, "", 0);
        break;
      case PbKind::Enum:
        lua_pushlstring(L, f.enumType->defaultName.data(), f.enumType->defaultName.size());
        break;
      case PbKind::Message:
      case PbKind::Group: {
        lua_createtable(L, 0, static_cast<int>(f.message->fields.size()));
        const int t = lua_gettop(L);
        const bool ok = Defaults(*f.message, t, PbPushNames(L, cache_, *f.message), Seen{});
        lua_settop(L, ok ? t : t - 1);
        return ok;
      }
      default:
        lua_pushnumber(L, 0);
        break;
    }
    return true;
  }

  // The zero values of the fields without presence that did not come, and empty tables for the repeated
  // and map fields that did not.
  bool Defaults(const PbMessagePlan& plan, int t, int names, const Seen& seen) {
    for (const PbFieldPlan& f : plan.fields) {
      if (!f.repeated && f.presence) continue;
      const int has = seen.Has(f.index);
      if (has == 1) continue;
      if (has < 0) {
        PushName(L, names, f);
        lua_rawget(L, t);
        const bool present = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (present) continue;
      }
      if (!Store()) return false;
      PushName(L, names, f);
      if (f.repeated)
        lua_createtable(L, 0, 0);
      else if (!PushDefault(f))
        return false;
      lua_rawset(L, t);
    }
    return true;
  }

  // Pushes the table stored under `f`'s name in `t`, made when missing. False (nothing pushed) past the
  // value limit.
  bool PushContainer(const PbFieldPlan& f, int t, int names) {
    PushName(L, names, f);
    lua_rawget(L, t);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    if (!Store()) return false;
    lua_createtable(L, 0, 0);
    PushName(L, names, f);
    lua_pushvalue(L, -2);
    lua_rawset(L, t);
    return true;
  }

  // A message or group value, decoded into the table on top of the stack.
  bool Nested(const PbFieldPlan& f, unsigned wire, const Byte*& p, const Byte* end, int depth, bool fresh) {
    if (depth + 1 > maxDepth_) return Fail(NestingReason(limits_));
    if (f.kind == PbKind::Group) {
      if (wire != kPbStartGroup) return WrongWire(f, wire);
      return Message(*f.message, p, end, depth + 1, fresh, f.number);
    }
    if (wire != kPbLength) return WrongWire(f, wire);
    const Byte* partEnd = nullptr;
    if (!Length(p, end, partEnd)) return false;
    if (!Message(*f.message, p, partEnd, depth + 1, fresh, 0)) return false;
    p = partEnd;
    return true;
  }

  bool Field(const PbFieldPlan& f, unsigned wire, const Byte*& p, const Byte* end, int t, int names,
             int depth) {
    const int top = lua_gettop(L);
    const bool ok = f.map        ? MapEntry(f, wire, p, end, t, names, depth)
                    : f.repeated ? Repeated(f, wire, p, end, t, names, depth)
                                 : Singular(f, wire, p, end, t, names, depth);
    lua_settop(L, top);
    if (ok && f.oneof) {
      // The last of a oneof's fields is the one it holds.
      for (int i = 0; i < f.oneof->field_count(); ++i) {
        const gpb::FieldDescriptor* other = f.oneof->field(i);
        if (other == f.field) continue;
        lua_pushlstring(L, other->name().data(), other->name().size());
        lua_pushnil(L);
        lua_rawset(L, t);
      }
    }
    return ok;
  }

  bool Singular(const PbFieldPlan& f, unsigned wire, const Byte*& p, const Byte* end, int t, int names,
                int depth) {
    if (!Store()) return false;
    PushName(L, names, f);
    if (PbIsMessage(f.kind)) {
      // A message that comes again merges into the one before.
      lua_pushvalue(L, -1);
      lua_rawget(L, t);
      bool fresh = false;
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 0, static_cast<int>(f.message->fields.size()));
        fresh = true;
      }
      if (!Nested(f, wire, p, end, depth, fresh)) return false;
    } else {
      if (wire != f.wireType) return WrongWire(f, wire);
      if (!Value(f, p, end)) return false;
    }
    lua_rawset(L, t);
    return true;
  }

  bool Repeated(const PbFieldPlan& f, unsigned wire, const Byte*& p, const Byte* end, int t, int names,
                int depth) {
    if (!PushContainer(f, t, names)) return false;
    const int array = lua_gettop(L);
    int n = static_cast<int>(lua_objlen(L, array));
    if (wire == kPbLength && IsPackable(f.kind)) {
      const Byte* partEnd = nullptr;
      if (!Length(p, end, partEnd)) return false;
      while (p < partEnd) {
        if (!Store() || !Value(f, p, partEnd)) {
          error_.path.push_back(fmt::format("[{}]", n + 1));
          return false;
        }
        lua_rawseti(L, array, ++n);
      }
      return true;
    }
    bool ok = Store();
    if (ok && PbIsMessage(f.kind)) {
      lua_createtable(L, 0, static_cast<int>(f.message->fields.size()));
      ok = Nested(f, wire, p, end, depth, true);
    } else if (ok) {
      ok = wire == f.wireType ? Value(f, p, end) : WrongWire(f, wire);
    }
    if (!ok) {
      error_.path.push_back(fmt::format("[{}]", n + 1));
      return false;
    }
    lua_rawseti(L, array, n + 1);
    return true;
  }

  bool MapEntry(const PbFieldPlan& f, unsigned wire, const Byte*& p, const Byte* end, int t, int names,
                int depth) {
    if (wire != kPbLength) return WrongWire(f, wire);
    if (depth + 1 > maxDepth_) return Fail(NestingReason(limits_));
    const Byte* entryEnd = nullptr;
    if (!Length(p, end, entryEnd)) return false;
    const PbFieldPlan& keyField = f.message->fields[0];
    const PbFieldPlan& valueField = f.message->fields[1];
    if (!Store() || !PushContainer(f, t, names)) return false;
    const int map = lua_gettop(L);
    if (!PushDefault(keyField) || !PushDefault(valueField)) return false;
    const int key = map + 1;
    const int value = map + 2;
    while (p < entryEnd) {
      std::uint64_t tag = 0;
      if (!Varint(p, entryEnd, tag)) return false;
      const auto w = static_cast<unsigned>(tag & 7);
      const std::uint64_t number = tag >> 3;
      if (number == 1 || number == 2) {
        const PbFieldPlan& entryField = number == 1 ? keyField : valueField;
        if (PbIsMessage(entryField.kind)) {
          lua_pushvalue(L, value);
          if (!Nested(entryField, w, p, entryEnd, depth + 1, false)) return false;
          lua_pop(L, 1);
          continue;
        }
        if (w != entryField.wireType) return WrongWire(entryField, w);
        if (!Value(entryField, p, entryEnd)) return false;
        lua_replace(L, number == 1 ? key : value);
        continue;
      }
      if (w == kPbEndGroup) return Fail("an end of group inside a map entry");
      if (number == 0 || number > 0x1FFFFFFF)
        return Fail(fmt::format("field number {} is out of range", number));
      if (!Skip(w, static_cast<std::uint32_t>(number), p, entryEnd, depth + 1)) return false;
    }
    lua_rawset(L, map);
    return true;
  }

  lua_State* L;
  int cache_;
  int maxDepth_;
  const PbLimits& limits_;
  PbError& error_;
  std::int64_t stored_ = 0;
};

}  // namespace

void PbPushInt64(lua_State* L, std::int64_t v) {
  if (v >= -kExact && v <= kExact) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return;
  }
  char text[24];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  lua_pushlstring(L, text, static_cast<std::size_t>(end - text));
}

void PbPushUInt64(lua_State* L, std::uint64_t v) {
  if (v <= static_cast<std::uint64_t>(kExact)) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return;
  }
  char text[24];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  lua_pushlstring(L, text, static_cast<std::size_t>(end - text));
}

std::string PbError::Text(std::string_view typeName) const {
  std::string text(typeName);
  for (auto it = path.rbegin(); it != path.rend(); ++it) text += *it;
  return text + ": " + reason;
}

bool PbEncode(lua_State* L, int index, int cache, const PbMessagePlan& plan, const PbLimits& limits,
              std::string& out, PbError& error) {
  const int top = lua_gettop(L);
  const int t = index > 0 ? index : top + index + 1;
  cache = cache > 0 ? cache : top + cache + 1;
  if (PbDirectReads(L) && PbDirectEncode(L, t, cache, plan, Depth(limits), out)) {
    if (out.size() <= static_cast<std::size_t>(INT_MAX)) return true;
    error.reason = "the message is longer than 2 GiB";
    return false;
  }
  Encoder encoder(L, cache, limits, out, error);
  const bool ok = encoder.Encode(plan, t);
  encoder.Finish();
  lua_settop(L, top);
  if (ok && out.size() > static_cast<std::size_t>(INT_MAX)) {
    error.reason = "the message is longer than 2 GiB";
    return false;
  }
  return ok;
}

bool PbDecode(lua_State* L, std::string_view bytes, int cache, const PbMessagePlan& plan,
              const PbLimits& limits, PbError& error) {
  const int top = lua_gettop(L);
  cache = cache > 0 ? cache : top + cache + 1;
  lua_createtable(L, 0, static_cast<int>(plan.fields.size()));
  Decoder decoder(L, cache, limits, error);
  const auto* p = reinterpret_cast<const Byte*>(bytes.data());
  const bool ok = decoder.Store() && decoder.Message(plan, p, p + bytes.size(), 0, true, 0);
  if (!ok) lua_settop(L, top);
  return ok;
}

}  // namespace engine
