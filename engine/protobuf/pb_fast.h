#pragma once
// A Lua encoder made from a message type's plan, for the JIT compiler to trace: one function per type
// reachable from it, reading the fields raw in the order the codec's encoder (pb_codec.h) writes them and
// writing the same bytes into an FFI buffer.
//
// It takes only what it is sure of: the values of the encoder's common case (whole numbers within 2^53 for
// the integer kinds, a string for a text, an enum's name or number, tables without metatables for the
// arrays). For anything else (a wrong type, a number out of range, a nesting at the depth limit, a call
// while another runs) it gives nil, and the caller encodes the whole message with the codec's encoder from
// scratch, so that every error, bound and refusal stays the encoder's own.
//
// Names of fields and enum values enter the generated source only as string constants with every byte
// but letters and digits escaped; type names not at all.

#include <string>

#include "engine/protobuf/pb_types.h"

namespace engine {

// The source of a chunk that, called with the modules `ffi` and `bit` and the functions `type`, `rawget`,
// `next`, `getmetatable` and `math.floor` (none read from the globals, which scripts may replace), returns
// the encoder of `plan`:
// `encode(table, maxDepth)` gives the message's bytes as a string, or nil. Empty when the type is
// beyond what one chunk takes (too many types or fields for Lua's limits of locals and upvalues).
std::string PbFastEncoderSource(const PbMessagePlan& plan);

}  // namespace engine
