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

  engine::LuaState lua;
};

TEST_F(NetworkLuaTest, NewMakesAReadBufferFromBytesAndAWriteBufferFromNothingOrNil) {
  EXPECT_EQ(Eval<int>(lua, "ByteBuffer.New('abc'):ReadByte()"), 'a');
  EXPECT_EQ(Eval<int>(lua, "ByteBuffer.New('abc').Length"), 3);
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

}  // namespace
}  // namespace Brimwick
