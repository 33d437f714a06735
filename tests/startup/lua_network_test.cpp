// The scripts' end of the game-server connection: server frames reach Network.OnSocket as buffers, and a
// request a script builds in a ByteBuffer reaches the server as it was written.

#include <gtest/gtest.h>

#include "core/facade.h"
#include "engine/core/engine.h"
#include "network/network_manager.h"
#include "startup/started_game.h"
#include "support/lua_eval.h"
#include "support/network_events.h"
#include "support/websocket_test_server.h"

namespace Brimwick {
namespace {

constexpr const char* kNetwork = R"(
Network = { codes = {}, ids = {}, bodies = {} }
function Network.Start() Network.started = true end
function Network.OnSocket(code, buffer)
  table.insert(Network.codes, code)
  if code == Protocal.Message then
    table.insert(Network.ids, buffer:ReadShort())
    table.insert(Network.bodies, buffer:ReadString())
  end
end
function Network.Connect(manager, host, port)
  AppConst.SocketAddress = host
  AppConst.SocketPort = port
  manager:SendConnect()
end
function Network.SendLogin(manager)
  local body = ByteBuffer.New()
  body:WriteShort(3001)
  body:WriteString("hero")
  body:WriteInt(-7)
  local frame = ByteBuffer.New()
  local bytes = body:ToBytes()
  frame:WriteInt(#bytes - 2)
  frame:WriteBuffer(bytes)
  manager:SendMessage(frame)
end
)";

class LuaNetworkTest : public zr5::test::StartedGame {
 protected:
  void ExtraScripts() override { Script("Logic/Network.lua", kNetwork); }
  void SetUp() override {
    StartedGame::SetUp();
    net = AppFacade::Instance().GetManager<NetworkManager>();
  }
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(0.02f);
  }
  // Frames, WebSocket events and fixed steps until the Lua expression holds.
  bool StepUntil(const std::string& condition) {
    return zr5::test::StepAndPumpUntil([&] { return zr5::test::Eval<bool>(*lua, condition); });
  }

  NetworkManager* net = nullptr;
};

TEST_F(LuaNetworkTest, ServerFramesReachOnSocketAndAScriptRequestReachesTheServer) {
  ASSERT_TRUE(zr5::test::Eval<bool>(*lua, "Network.started"));
  zr5::test::WebSocketTestServer server;
  lua->GetFunction("Network.Connect").Call(net, std::string("127.0.0.1"), static_cast<int>(server.Port()));
  ASSERT_TRUE(StepUntil("#Network.codes >= 1"));
  EXPECT_EQ(zr5::test::Eval<int>(*lua, "Network.codes[1]"), 101);

  // Two frames in one message, each a 104 whose buffer starts at the message id.
  std::string body;
  body.push_back(0);
  body.push_back(2);
  body += "hi";
  server.Send(0, zr5::test::Join({zr5::test::Frame(7, body), zr5::test::Frame(9, body)}));
  ASSERT_TRUE(StepUntil("#Network.ids >= 2"));
  EXPECT_EQ(zr5::test::Eval<std::string>(*lua, "table.concat(Network.ids, ',')"), "7,9");
  EXPECT_EQ(zr5::test::Eval<std::string>(*lua, "Network.bodies[2]"), "hi");

  lua->GetFunction("Network.SendLogin").Call(net);
  ASSERT_TRUE(server.WaitForMessages(0, 1));
  // Length 10 (little-endian), id 3001, "hero" with its 16-bit count, -7.
  const std::vector<std::uint8_t> expected = {10,  0,   0,   0,   0xB9, 0x0B, 4,    0,
                                              'h', 'e', 'r', 'o', 0xF9, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(server.Received(0).at(0), expected);
}

TEST_F(LuaNetworkTest, AScriptErrorInOnSocketIsLoggedAndTheRestWaits) {
  lua->DoString(
      "function Network.OnSocket(code) if code == 104 then error('bad handler') end "
      "table.insert(Network.codes, code) end");
  engine::LogCapture log;
  NetworkManager::AddEvent(104, std::make_shared<ByteBuffer>());
  NetworkManager::AddEvent(111, std::make_shared<ByteBuffer>());
  Steps(2);
  EXPECT_TRUE(log.Contains("bad handler"));
  EXPECT_GE(zr5::test::Eval<int>(*lua, "#Network.codes"), 1);  // the second queue still reached the scripts
}

}  // namespace
}  // namespace Brimwick
