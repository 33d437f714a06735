/*
 * Runs Lua chunks against the script binding of ByteBuffer and checks in C++ what comes back:
 * numbers, byte strings or the text of a raised error. The fixture binds the network types into a
 * new Lua state before it aliases ByteBuffer as a global, because the alias is read from the bound
 * Brimwick table.
 */
#include "network/network_lua.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/lua/lua_state.h"
#include "network/byte_buffer.h"
#include "support/lua_eval.h"

namespace Brimwick {
namespace {

using zr5::test::ErrorOf;
using zr5::test::Eval;

class NetworkLuaTest : public ::testing::Test {
 protected:
  NetworkLuaTest() {
    BindNetwork(lua);
    lua.DoString("ByteBuffer = Brimwick.ByteBuffer");
  }
  ~NetworkLuaTest() override {
    lua.Close();
    engine::Engine::Reset();
  }

  // The bytes of the write buffer the chunk leaves in the global `b`.
  std::string WrittenBytes(const std::string& chunk) {
    // `b` has to be a global: a local would be gone when the separate Eval chunk reads it.
    lua.DoString("b = ByteBuffer.New() " + chunk);
    return Eval<std::string>(lua, "b:ToBytes()");
  }

  engine::LuaState lua;
};

TEST_F(NetworkLuaTest, NewMakesAReadBufferFromBytesAndAWriteBufferFromNothingOrNil) {
  EXPECT_EQ(Eval<int>(lua, "ByteBuffer.New('abc'):ReadByte()"), 'a');
  EXPECT_EQ(Eval<int>(lua, "ByteBuffer.New('abc').Length"), 3);
  // Lua escapes are decimal and the low byte comes first: 16 + 39 * 256 = 10000.
  EXPECT_EQ(Eval<int>(lua, "ByteBuffer.New('\\16\\39'):ReadShort()"), 10000);
  EXPECT_EQ(Eval<int>(lua, "ByteBuffer.New(''):ReadPbBuffer():len()"), 0);
  for (const char* writeBuffer : {"ByteBuffer.New()", "ByteBuffer.New(nil)"}) {
    lua.DoString(std::string("w = ") + writeBuffer + " w:WriteShort(10000)");
    EXPECT_EQ(Eval<std::string>(lua, "w:ToBytes()"), std::string("\x10\x27", 2)) << writeBuffer;
    EXPECT_NE(ErrorOf(lua, "w:ReadByte()").find("has no reader"), std::string::npos) << writeBuffer;
  }
  EXPECT_NE(ErrorOf(lua, "ByteBuffer.New(5)").find("takes a byte string or nothing"), std::string::npos);
  EXPECT_NE(ErrorOf(lua, "ByteBuffer.New('a', 'b')").find("no overload"), std::string::npos);
}

TEST_F(NetworkLuaTest, WriteLongTakesEveryExactlyRepresentableValueToTheEndsOfTheRange) {
  struct Case {
    const char* value;
    std::string bytes;
  };
  // The explicit length of 8 keeps the zero bytes; built from the literal alone, the string for
  // 2^62 would end at its first byte and be empty.
  const Case cases[] = {
      {"-2^63", std::string("\x00\x00\x00\x00\x00\x00\x00\x80", 8)},
      {"-2^53", std::string("\x00\x00\x00\x00\x00\x00\xE0\xFF", 8)},
      {"-1", std::string(8, '\xFF')},
      {"0", std::string(8, '\0')},
      {"2^62", std::string("\x00\x00\x00\x00\x00\x00\x00\x40", 8)},
      {"2^63 - 1024", std::string("\x00\xFC\xFF\xFF\xFF\xFF\xFF\x7F", 8)},  // the largest double below 2^63
      {"-7.9", std::string("\xF9\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8)},         // truncated towards zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(WrittenBytes(std::string("b:WriteLong(") + c.value + ")"), c.bytes) << c.value;
  lua.DoString("r = ByteBuffer.New(ByteBuffer.New():ToBytes() .. '\\0\\0\\0\\0\\0\\0\\0\\128')");
  EXPECT_EQ(Eval<double>(lua, "r:ReadLong()"), -9223372036854775808.0);
  // 2^63 is one past the largest signed 64-bit value, and -2^63 - 2048 is the next double below
  // the smallest, so both limits are tested at their nearest neighbours. Infinity and NaN have no
  // integer value.
  for (const char* outside : {"2^63", "-2^63 - 2048", "1/0", "0/0"})
    EXPECT_NE(ErrorOf(lua, std::string("ByteBuffer.New():WriteLong(") + outside + ")").find("bad argument"),
              std::string::npos)
        << outside;
}

}  // namespace
}  // namespace Brimwick
