#pragma once
// The encoder's fast road: it reads the Lua tables' own memory rather than asking the Lua library for each
// value, which is most of an encode's time with the JIT compiler off. It knows one layout of the library's
// tables (64-bit references, string keys found by their interned number), checked against the library's own
// answers once per process; where that check fails, it is never used. It takes only the plain cases: a
// value the checked encoder would refuse or report on, a number beyond 2^53, an array past its table's
// array part, a map with keys in the array part, sends the whole message back to the checked encoder, so
// that every error, conversion and limit stays that encoder's own, and the bytes are its bytes.
//
// Main thread only (it reads the tables of the state it is handed, and allocates nothing in it).

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "engine/protobuf/pb_types.h"

namespace engine {

// Whether this process's Lua library lays its tables out as the reader expects; probed on `L` the first
// time, then remembered. Tests may switch the reader off and on again.
bool PbDirectReads(lua_State* L);
void SetPbDirectReads(bool on);
// How many encodes the reader has finished in this process, for the tests and benchmarks to tell it ran.
std::uint64_t PbDirectEncodes();

// Writes the encoding of the table at the absolute stack index `index` as `plan` into `out` (its content
// replaced, its capacity reused); `cache` (absolute) holds the plans' name arrays as the checked encoder
// keeps them. False when some value needs the checked encoder; `out` then holds nothing of use.
bool PbDirectEncode(lua_State* L, int index, int cache, const PbMessagePlan& plan, int maxDepth,
                    std::string& out);

}  // namespace engine
