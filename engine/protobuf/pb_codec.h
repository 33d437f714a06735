#pragma once
// The codec between Lua tables and the protocol-buffer encoding, over the plans of a PbPool (pb_types.h).
//
//   field                 encode takes                              decode gives
//   integer kinds         a whole number, or its decimal text       a number; a 64-bit value beyond 2^53 as
//                         (64-bit values beyond 2^53 need the text)  its decimal text
//   float, double         a number                                  a number
//   bool                  a boolean                                 a boolean
//   enum                  a value's name, or a number               the value's name (a number the enum
//                                                                    does not define: the number)
//   string, bytes         a string                                  a string
//   message, group        a table                                   a table
//   repeated              an array (keys 1..n)                      an array
//   map                   a table of keys to values                 a table of keys to values
//
// Encode reads the table's fields raw (metatables are not consulted) in field-number order and ignores keys
// that name no field. It writes repeated numbers packed where the field is packed, and leaves out a
// field without presence (a singular proto3 field not marked `optional`) that holds its zero value, as
// the C++ library does; so a table gets the bytes the C++ library gives the same message, map entries
// aside, whose order follows the table's. Where it can, it reads the tables' memory directly
// (pb_direct.h), with the same bytes; every error is that of its reading through the library's calls.
// Decode reads packed and unpacked repeated values alike, merges a message field that comes twice, keeps
// the last of a oneof's fields, skips unknown fields and refuses malformed input: a truncated or
// over-long varint, a length past the end, a wire type that does not fit the field, an unmatched group,
// nesting deeper than the limit, more values than the limit. A field without presence reads as its zero
// value when absent, a repeated or map field as an empty table; other absent fields read nil.

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/protobuf/pb_types.h"

namespace engine {

struct PbLimits {
  static constexpr int kMostDepth = 1000;
  // Message levels below the top message that encode and decode follow (a map entry and a skipped group
  // count as a level each); deeper input is refused. Default 100, the C++ library's own parse limit, so
  // what it parses, the scripts can; at most kMostDepth.
  int maxDepth = 100;
  // Values one decode may store: the message tables, the field values and the zero values filled in, the
  // elements of repeated and map fields (the top table counts as one). A message that would make more is
  // refused, so a frame of many tiny elements cannot cost the main thread seconds and gigabytes. Default
  // 1,000,000, far above real messages (about 100 MB of Lua tables at the most).
  std::int64_t maxElements = 1'000'000;
};

// What went wrong and where. Text("game.Login") gives "game.Login.hero.items[2].name: string expected,
// got number".
struct PbError {
  std::string reason;
  std::vector<std::string> path;  // innermost first: ".name", "[2]", ".items", ".hero"

  std::string Text(std::string_view typeName) const;
};

// Both take `cache`, the stack index of a table where they keep the field names of the plans they meet as
// Lua strings (keyed by plan); give them one table per pool, never shared with another pool's plans.

// Writes the encoding of the table at `index` as a `plan` message into `out` (replacing its content; its
// capacity is reused). False, with `error`, when a value does not fit its field.
bool PbEncode(lua_State* L, int index, int cache, const PbMessagePlan& plan, const PbLimits& limits,
              std::string& out, PbError& error);

// Pushes the table decoded from `bytes` as a `plan` message. False, with nothing pushed and `error`, when
// the bytes are malformed.
bool PbDecode(lua_State* L, std::string_view bytes, int cache, const PbMessagePlan& plan,
              const PbLimits& limits, PbError& error);

// Pushes the array of `plan`'s field names as Lua strings, kept in `cache` under the plan's number (made
// there the first time): a field's name is then an array read rather than a string to intern. Returns its
// stack index.
int PbPushNames(lua_State* L, int cache, const PbMessagePlan& plan);

// Pushes a 64-bit integer as decode gives it: a number within 2^53 of zero, else its decimal text.
void PbPushInt64(lua_State* L, std::int64_t v);
void PbPushUInt64(lua_State* L, std::uint64_t v);

}  // namespace engine
