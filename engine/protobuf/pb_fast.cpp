/*
 * Turns a message plan into the source text of a LuaJIT chunk that encodes tables of that type.
 * The generator first walks from the top plan to the plans and enums it can reach and numbers
 * them, then emits a prelude of byte writers, a lookup table per enum, a function per message and
 * an entry function. At run time those functions hand a write offset `p` to one another over one
 * shared buffer, which is replaced by a larger one when it runs out. A value outside the plain
 * cases makes them return -1, and the entry function then gives nil. Numbering has to finish
 * before any text is emitted, because messages and enums are referred to by number.
 */
#include "engine/protobuf/pb_fast.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

namespace engine {
namespace {

// Lua's limits: 200 locals a function, 60 upvalues; the chunk keeps well inside them or is not made.
constexpr std::size_t kMostTypes = 120;
// Each type and each enum is a local of the chunk beside the prelude's 28: 28 + 120 + 40 = 188 at
// the most, under 200. A new local in the prelude takes from that margin.
constexpr std::size_t kMostEnums = 40;

// Helpers every chunk starts with. `p` is the next byte's offset in `buf`; every writer is handed room
// made beforehand. Numbers reach them whole and within 2^53 of zero. No loops and no tail calls: either
// inside a traced function stops the compiler's trace of it.
constexpr std::string_view kPrelude = R"(local ffi, bit, type, rawget, next, getmetatable, floor = ...
local band, bor, rshift, lshift = bit.band, bit.bor, bit.rshift, bit.lshift
local copy, cstring = ffi.copy, ffi.string
local newbuf = ffi.typeof("uint8_t[?]")
local memmove = ffi.C.memmove
local cap = 1024
local buf = newbuf(cap)
local D = 0
local busy = false
local dd = ffi.new("union { double d; float f; uint8_t b[8]; uint32_t u[2]; }")
local function grow(p, need)
  local c = cap * 2
  if c < p + need then c = p + need end
  local nb = newbuf(c)
  copy(nb, buf, p)
  buf, cap = nb, c
end
local uv
local function uvbig(p, x)
  local lo = x % 268435456
  buf[p] = bor(band(lo, 127), 128); buf[p + 1] = bor(band(rshift(lo, 7), 127), 128)
  buf[p + 2] = bor(band(rshift(lo, 14), 127), 128); buf[p + 3] = bor(rshift(lo, 21), 128)
  p = uv(p + 4, (x - lo) / 268435456)
  return p
end
function uv(p, x)
  if x < 128 then buf[p] = x return p + 1 end
  if x < 16384 then buf[p] = bor(band(x, 127), 128); buf[p + 1] = rshift(x, 7) return p + 2 end
  if x < 2097152 then
    buf[p] = bor(band(x, 127), 128); buf[p + 1] = bor(band(rshift(x, 7), 127), 128)
    buf[p + 2] = rshift(x, 14)
    return p + 3
  end
  if x < 268435456 then
    buf[p] = bor(band(x, 127), 128); buf[p + 1] = bor(band(rshift(x, 7), 127), 128)
    buf[p + 2] = bor(band(rshift(x, 14), 127), 128); buf[p + 3] = rshift(x, 21)
    return p + 4
  end
  if x < 4294967296 then
    buf[p] = bor(band(x, 127), 128); buf[p + 1] = bor(band(rshift(x, 7), 127), 128)
    buf[p + 2] = bor(band(rshift(x, 14), 127), 128); buf[p + 3] = bor(band(rshift(x, 21), 127), 128)
    buf[p + 4] = rshift(x, 28)
    return p + 5
  end
  return uvbig(p, x)
end
local function nv(p, x)
  local hi = floor(x / 4294967296)
  local lo = x - hi * 4294967296
  buf[p] = bor(band(lo, 127), 128); buf[p + 1] = bor(band(rshift(lo, 7), 127), 128)
  buf[p + 2] = bor(band(rshift(lo, 14), 127), 128); buf[p + 3] = bor(band(rshift(lo, 21), 127), 128)
  buf[p + 4] = bor(rshift(lo, 28), band(lshift(hi, 4), 112), 128)
  buf[p + 5] = bor(band(rshift(hi, 3), 127), 128); buf[p + 6] = bor(band(rshift(hi, 10), 127), 128)
  buf[p + 7] = bor(band(rshift(hi, 17), 127), 128); buf[p + 8] = bor(band(rshift(hi, 24), 127), 128)
  buf[p + 9] = 1
  return p + 10
end
local function sv(p, x)
  if x >= 0 then p = uv(p, x) else p = nv(p, x) end
  return p
end
local function f32(p, x)
  buf[p] = band(x, 255); buf[p + 1] = band(rshift(x, 8), 255)
  buf[p + 2] = band(rshift(x, 16), 255); buf[p + 3] = rshift(x, 24)
  return p + 4
end
local function f64(p, x)
  local hi = floor(x / 4294967296)
  f32(p, x - hi * 4294967296)
  p = f32(p + 4, hi)
  return p
end
local function fin(mark, p)
  local len = p - mark - 1
  if len < 128 then buf[mark] = len return p end
  local n = len < 16384 and 2 or len < 2097152 and 3 or len < 268435456 and 4 or 5
  if p + n > cap then grow(p, n) end
  memmove(buf + mark + n, buf + mark + 1, len)
  uv(mark, len)
  return p + n - 1
end
)";

// A Lua string constant of `s`: letters and digits as they are, every other byte as a decimal escape.
std::string Quote(std::string_view s) {
  std::string q = "\"";
  for (const char ch : s) {
    // Unsigned, so that a byte above 127 gives an escape such as \195 and not a negative number.
    // The escape is padded to three digits because Lua reads up to three: `_1` becomes \0951,
    // where \951 would be taken as one escape.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
      q += ch;
    else
      q += fmt::format("\\{:03d}", c);
  }
  return q + "\"";
}

// Good for one Make: the numbering and the text build up in the members. Plans and enums are held
// by pointer and must outlive the call, but the text made from them refers to neither.
class Generator {
 public:
  std::string Make(const PbMessagePlan& top) {
    Reach(top);
    // Checked before any text is made; an empty result means the type reaches too many others for
    // one chunk.
    if (plans_.size() > kMostTypes || enums_.size() > kMostEnums) return {};
    out_ = kPrelude;
    for (std::size_t i = 0; i < enums_.size(); ++i) {
      out_ += fmt::format("local e{} = {{", i);
      for (const auto& [name, number] : enums_[i]->byName)
        out_ += fmt::format("[{}] = {}, ", Quote(name), number);
      out_ += "}\n";
    }
    // All message functions are declared before the first is defined, so that a type can call
    // itself or one defined further down.
    out_ += "local m0";
    for (std::size_t i = 1; i < plans_.size(); ++i) out_ += fmt::format(", m{}", i);
    out_ += "\n";
    for (std::size_t i = 0; i < plans_.size(); ++i) Message(i);
    // `busy` turns away a call made while another is running, since both would write to the same
    // `buf`, `dd` and `D`. The string is copied out before a buffer grown past 1 MiB is dropped
    // for a small one, so one huge message does not keep its memory.
    out_ += R"(return function(t, depth)
  if busy then return nil end
  busy = true
  D = depth
  local p = m0(t, 0, 0)
  local s
  if p >= 0 and p <= 2147483647 then s = cstring(buf, p) end
  if cap > 1048576 then cap = 1024; buf = newbuf(cap) end
  busy = false
  return s
end
)";
    return std::move(out_);
  }

 private:
  void Reach(const PbMessagePlan& top) {
    Add(&top);
    // By index, since Uses appends to `plans_` while the loop runs; it ends when no new plan turns
    // up, and recursive types end too because Add ignores a plan it knows.
    for (std::size_t i = 0; i < plans_.size(); ++i) {
      for (const PbFieldPlan& f : plans_[i]->fields) {
        if (f.map) {
          // A map's entry type gets no function of its own, as Map writes entries inline; only
          // what the key and value fields refer to is needed.
          for (const PbFieldPlan& entry : f.message->fields) Uses(entry);
        } else {
          Uses(f);
        }
      }
    }
  }
  void Uses(const PbFieldPlan& f) {
    if (f.message) Add(f.message);
    if (f.enumType && !enumIds_.contains(f.enumType)) {
      enumIds_[f.enumType] = static_cast<int>(enums_.size());
      enums_.push_back(f.enumType);
    }
  }
  void Add(const PbMessagePlan* plan) {
    if (ids_.contains(plan)) return;
    // The position in `plans_` is the number in the function's name, so the top plan, added first,
    // is m0.
    ids_[plan] = static_cast<int>(plans_.size());
    plans_.push_back(plan);
  }

  // Appends one line of Lua. A literal brace in `format` has to be doubled.
  template <typename... Args>
  void Line(fmt::format_string<Args...> format, Args&&... args) {
    out_ += fmt::format(format, std::forward<Args>(args)...);
    out_ += '\n';
  }

  // A name unused so far in the whole chunk, so nested pieces of code never shadow each other's
  // locals.
  std::string Local() { return fmt::format("x{}", next_++); }

  // Emits the check that `bytes` more fit after `p`. The writers store through FFI arrays, which
  // have no bounds check, so each store needs a check like this ahead of it that covers it.
  void Room(int bytes) { Line("if p + {} > cap then grow(p, {}) end", bytes, bytes); }
  void Bytes(const std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) Line("buf[p + {}] = {}", i, bytes[i]);
    if (count > 0) Line("p = p + {}", count);
  }
  void Tag(const PbFieldPlan& f) { Bytes(f.tagBytes, f.tagSize); }

  // Refusal travels as a negative offset, which callers of a message function test before using
  // `p`. Lua allows `return` only at the end of a block, so this text must come right before an
  // `end`.
  static const char* Bad() { return "return -1"; }

  // Checks `v` is a whole number within [lo, hi] (bounds as Lua text).
  void Whole(const std::string& v, const char* lo, const char* hi) {
    // The type test comes first, so decimal text is refused before the arithmetic. NaN fails
    // because it differs from its own floor, an infinity because it is out of range.
    Line("if type({0}) ~= \"number\" or {0} ~= floor({0}) or {0} < {1} or {0} > {2} then {3} end", v, lo, hi,
         Bad());
  }

  // Writes the scalar `v` as one value of `f`, after its tag when `tagged`; with `skipZero` a zero value
  // writes nothing.
  void Scalar(const PbFieldPlan& f, const std::string& v, bool tagged, bool skipZero) {
    const int tagSize = tagged ? f.tagSize : 0;
    // The zero test encloses the room, the tag and the value, so a skipped field leaves no tag
    // behind. Ten bytes cover the longest varint, and with it the fixed sizes.
    auto put = [&](const std::string& zeroTest, const std::string& write) {
      if (skipZero) Line("if {} then", zeroTest);
      if (!roomMade_) Room(tagSize + 10);
      if (tagged) Tag(f);
      Line("{}", write);
      if (skipZero) Line("end");
    };
    const std::string nonZero = v + " ~= 0";
    switch (f.kind) {
      case PbKind::Int32:
        Whole(v, "-2147483648", "2147483647");
        put(nonZero, fmt::format("p = sv(p, {})", v));
        break;
      case PbKind::Int64:
        Whole(v, "-9007199254740991", "9007199254740991");
        put(nonZero, fmt::format("p = sv(p, {})", v));
        break;
      case PbKind::UInt32:
        Whole(v, "0", "4294967295");
        put(nonZero, fmt::format("p = uv(p, {})", v));
        break;
      case PbKind::UInt64:
        Whole(v, "0", "9007199254740991");
        put(nonZero, fmt::format("p = uv(p, {})", v));
        break;
      case PbKind::SInt32:
        Whole(v, "-2147483648", "2147483647");
        put(nonZero, fmt::format("if {0} >= 0 then p = uv(p, 2 * {0}) else p = uv(p, -2 * {0} - 1) end", v));
        break;
      case PbKind::SInt64:
        // Zigzag doubles the value, so the bound is 2^52 - 1, half that of the other 64-bit kinds:
        // the largest result, 2 * (2^52 - 1) = 2^53 - 2, is still exact in a double. For example 3
        // becomes 6 and -3 becomes 5.
        Whole(v, "-4503599627370495", "4503599627370495");
        put(nonZero, fmt::format("if {0} >= 0 then p = uv(p, 2 * {0}) else p = uv(p, -2 * {0} - 1) end", v));
        break;
      case PbKind::Fixed32:
        Whole(v, "0", "4294967295");
        put(nonZero, fmt::format("p = f32(p, {})", v));
        break;
      case PbKind::SFixed32:
        Whole(v, "-2147483648", "2147483647");
        put(nonZero, fmt::format("p = f32(p, {})", v));
        break;
      case PbKind::Fixed64:
        Whole(v, "0", "9007199254740991");
        put(nonZero, fmt::format("p = f64(p, {})", v));
        break;
      case PbKind::SFixed64:
        Whole(v, "-9007199254740991", "9007199254740991");
        put(nonZero, fmt::format("p = f64(p, {})", v));
        break;
      case PbKind::Float:
        // A finite number beyond the float range is an infinity to the encoder, not a rounding: left to it.
        Line(
            "if type({0}) ~= \"number\" or ({0} > 3.4028234663852886e+38 and {0} ~= 1/0) or "
            "({0} < -3.4028234663852886e+38 and {0} ~= -1/0) then {1} end",
            v, Bad());
        // The zero test looks at the bits after rounding to a float: 1e-60 has become zero and is
        // skipped, while -0.0 has its sign bit set and is written.
        Line("dd.f = {}", v);
        put("dd.u[0] ~= 0", "copy(buf + p, dd, 4); p = p + 4");
        break;
      case PbKind::Double:
        Line("if type({}) ~= \"number\" then {} end", v, Bad());
        Line("dd.d = {}", v);
        put("dd.u[0] ~= 0 or dd.u[1] ~= 0", "copy(buf + p, dd, 8); p = p + 8");
        break;
      case PbKind::Bool:
        Line("if type({}) ~= \"boolean\" then {} end", v, Bad());
        put(v, fmt::format("buf[p] = {} and 1 or 0; p = p + 1", v));
        break;
      case PbKind::Enum: {
        // A local of its own, because a name is replaced by its number here; a name missing from
        // the enum's table gives nil and is refused.
        const std::string x = Local();
        Line("local {} = {}", x, v);
        Line("if type({0}) == \"string\" then {0} = e{1}[{0}]; if {0} == nil then {2} end", x,
             enumIds_.at(f.enumType), Bad());
        Line(
            "elseif type({0}) ~= \"number\" or {0} ~= floor({0}) or {0} < -2147483648 or {0} > 2147483647 "
            "then {1} "
            "end",
            x, Bad());
        put(x + " ~= 0", fmt::format("p = sv(p, {})", x));
        break;
      }
      case PbKind::String:
      case PbKind::Bytes: {
        const std::string n = Local();
        Line("if type({}) ~= \"string\" then {} end", v, Bad());
        Line("local {} = #{}", n, v);
        if (skipZero) Line("if {} ~= 0 then", n);
        // The string's length is known only at run time, so its room is checked here and never as
        // part of a run of fixed fields.
        Line("if p + {1} + {0} > cap then grow(p, {1} + {0}) end", n, tagSize + 10);
        if (tagged) Tag(f);
        Line("p = uv(p, {})", n);
        // With an explicit length, ffi.copy takes embedded zero bytes along and adds no
        // terminator.
        Line("copy(buf + p, {}, {})", v, n);
        Line("p = p + {}", n);
        if (skipZero) Line("end");
        break;
      }
      case PbKind::Message:
      case PbKind::Group:
        Line("{}", Bad());
        break;
    }
  }

  // The table `v` as a message or group of `f`, one level below `depth` (a Lua expression).
  void Nested(const PbFieldPlan& f, const std::string& v, const std::string& depth) {
    Line("if type({}) ~= \"table\" or {} + 1 > D then {} end", v, depth, Bad());
    const int id = ids_.at(f.message);
    // Room for the tag and one length byte. The body starts right after that byte, and `fin` moves
    // it only if the length needs more: a body of 300 bytes takes a two-byte length and shifts up
    // by one.
    Room(f.tagSize + 1);
    Tag(f);
    if (f.kind == PbKind::Group) {
      Line("p = m{}({}, {} + 1, p)", id, v, depth);
      Line("if p < 0 then {} end", Bad());
      std::uint8_t end[8] = {};
      int size = 0;
      // The end tag is made into varint bytes now, as it is constant: field 20 gives 20 * 8 + 4 =
      // 164, written as 0xA4 0x01. Field numbers have at most 29 bits, so five bytes are enough.
      for (std::uint64_t tag = (std::uint64_t{f.number} << 3) | kPbEndGroup;; tag >>= 7) {
        end[size++] = static_cast<std::uint8_t>(tag < 0x80 ? tag : (tag & 0x7F) | 0x80);
        if (tag < 0x80) break;
      }
      Room(size);
      Bytes(end, size);
      return;
    }
    const std::string mark = Local();
    Line("local {} = p", mark);
    Line("p = m{}({}, {} + 1, p + 1)", id, v, depth);
    Line("if p < 0 then {} end", Bad());
    Line("p = fin({}, p)", mark);
  }

  void Repeated(const PbFieldPlan& f) {
    // Without a metatable, `#v` and `v[i]` are plain reads of the table. A nil met inside the
    // length fails the element's type check and so refuses the message.
    Line("if type(v) ~= \"table\" or getmetatable(v) ~= nil then {} end", Bad());
    const std::string n = Local();
    const std::string i = Local();
    const std::string e = Local();
    Line("local {} = #v", n);
    // An empty array writes nothing, not even the tag and zero length of a packed field.
    Line("if {} > 0 then", n);
    std::string mark;
    if (f.packed) {
      mark = Local();
      Room(f.tagSize + 1);
      Tag(f);
      Line("local {} = p", mark);
      Line("p = p + 1");
    }
    Line("for {} = 1, {} do", i, n);
    Line("local {} = v[{}]", e, i);
    if (PbIsMessage(f.kind))
      Nested(f, e, "d");
    else
      Scalar(f, e, !f.packed, false);
    Line("end");
    if (f.packed) Line("p = fin({}, p)", mark);
    Line("end");
  }

  void Map(const PbFieldPlan& f) {
    const PbFieldPlan& key = f.message->fields[0];
    const PbFieldPlan& value = f.message->fields[1];
    // The entry counts as a level, and a message value is one more: with D at 100, a map in a
    // message at depth 99 may hold numbers but not messages.
    Line("if type(v) ~= \"table\" or d + 1 > D then {} end", Bad());
    const std::string k = Local();
    const std::string x = Local();
    const std::string mark = Local();
    Line("for {}, {} in next, v do", k, x);
    Room(f.tagSize + 1);
    Tag(f);
    Line("local {} = p", mark);
    Line("p = p + 1");
    // Key and value are both written even when zero: {a = 0} as a string to int32 map gives an
    // entry of five bytes, 0A 01 61 10 00.
    Scalar(key, k, true, false);
    if (PbIsMessage(value.kind))
      Nested(value, x, "(d + 1)");
    else
      Scalar(value, x, true, false);
    Line("p = fin({}, p)", mark);
    Line("end");
  }

  void Message(std::size_t index) {
    const PbMessagePlan& plan = *plans_[index];
    Line("m{} = function(t, d, p)", index);
    Line("local v");
    // A run of singular numbers, booleans and enums takes one check of room for all of them.
    auto fixed = [](const PbFieldPlan& f) {
      return !f.map && !f.repeated && !PbIsMessage(f.kind) && f.kind != PbKind::String &&
             f.kind != PbKind::Bytes;
    };
    for (std::size_t i = 0; i < plan.fields.size(); ++i) {
      const PbFieldPlan& f = plan.fields[i];
      // Emitted ahead of the run's first field, whether or not its fields are set: three fields
      // with one-byte tags ask for 33 bytes. A string, message, repeated or map field ends the
      // run, since it moves `p` by an amount not known here.
      if (fixed(f) && (i == 0 || !fixed(plan.fields[i - 1]))) {
        int room = 0;
        for (std::size_t k = i; k < plan.fields.size() && fixed(plan.fields[k]); ++k)
          room += plan.fields[k].tagSize + 10;
        Room(room);
      }
      // False for repeated and map fields, whose elements must each check room for themselves.
      roomMade_ = fixed(f);
      Line("v = rawget(t, {})", Quote(f.name));
      // The block also bounds the field's locals, so those of a message with many fields do not
      // add up towards Lua's limit.
      Line("if v ~= nil then");
      if (f.map)
        Map(f);
      else if (f.repeated)
        Repeated(f);
      else if (PbIsMessage(f.kind))
        Nested(f, "v", "d");
      else
        Scalar(f, "v", true, !f.presence);
      Line("end");
      roomMade_ = false;
    }
    Line("return p");
    Line("end");
  }

  std::string out_;
  std::vector<const PbMessagePlan*> plans_;
  std::unordered_map<const PbMessagePlan*, int> ids_;
  std::vector<const PbEnumPlan*> enums_;
  std::unordered_map<const PbEnumPlan*, int> enumIds_;
  int next_ = 0;
  bool roomMade_ = false;  // the field's room was made with its run's
};

}  // namespace

// The chunk expects ffi, bit, type, rawget, next, getmetatable and floor as its arguments, in that
// order, and memmove already declared to the FFI. It returns a function of a table and a depth
// limit; the top value's type is not checked there, so it must be a table.
std::string PbFastEncoderSource(const PbMessagePlan& plan) {
  return Generator().Make(plan);
}

}  // namespace engine
