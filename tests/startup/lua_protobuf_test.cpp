// The path of a protocol-buffer message through the running host: a script loads the descriptor set packed
// beside it, encodes a request that reaches the game server byte-exact as the C++ library encodes it, and
// decodes a message the server built in C++ from the frame's body (ByteBuffer.ReadPbBuffer).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/facade.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "game.pb.h"
#include "network/network_manager.h"
#include "startup/started_game.h"
#include "support/lua_eval.h"
#include "support/network_events.h"
#include "support/pb_fixture.h"
#include "support/websocket_test_server.h"

namespace Brimwick {
namespace {

// OnSocket records the code before it decodes, so a decoding error leaves codes longer but replies
// unchanged, which the malformed-message test relies on. device_id is passed as text because
// 9007199254740993 is 2^53 + 1, which a double can't hold. SendLogin writes a 4-byte length that
// counts the body alone, then the 2-byte id, then the body.
constexpr const char* kNetwork = R"(
local pb = require 'pb'
Network = { codes = {}, replies = {} }
function Network.Start()
  Network.loaded = { pb.loadfile('proto/fixture.pb') }
end
function Network.OnSocket(code, buffer)
  table.insert(Network.codes, code)
  if code == Protocal.Message then
    local id = buffer:ReadShort()
    table.insert(Network.replies, { id = id, reply = pb.decode('game.LoginReply', buffer:ReadPbBuffer()) })
  end
end
function Network.Connect(manager, host, port)
  AppConst.SocketAddress = host
  AppConst.SocketPort = port
  manager:SendConnect()
end
function Network.SendLogin(manager)
  local body = pb.encode('game.LoginRequest', {
    account = 'ayla', token = 't0k', server_id = 7, device_id = '9007199254740993',
    client_flags = { 1, -2, 300 }, platform = 'PLATFORM_ANDROID',
  })
  local frame = ByteBuffer.New()
  frame:WriteInt(#body)
  frame:WriteShort(1001)
  frame:WriteBuffer(body)
  manager:SendMessage(frame)
end
)";

// Runs on a started game, so the scripts are loaded from bundles and the network manager is the
// facade's own.
class LuaProtobufTest : public zr5::test::StartedGame {
 protected:
  void ExtraScripts() override {
    Script("Logic/Network.lua", kNetwork);
    // The descriptor set travels with the scripts, packed into their bundles.
    Script("proto/fixture.pb.lua", zr5::test::FixtureDescriptorSet());
  }
  // The base class has to start the game first; until then there is no network manager to fetch.
  void SetUp() override {
    StartedGame::SetUp();
    net = AppFacade::Instance().GetManager<NetworkManager>();
  }
  // Frames, WebSocket events and fixed steps until the Lua expression holds.
  bool StepUntil(const std::string& condition) {
    // The condition is evaluated afresh on each round and must give a Lua boolean, hence
    // comparisons such as "#Network.codes >= 1".
    return zr5::test::StepAndPumpUntil([&] { return zr5::test::Eval<bool>(*lua, condition); });
  }

  // Borrowed from the facade, which the test must not outlive or delete.
  NetworkManager* net = nullptr;
};

TEST_F(LuaProtobufTest, ARequestReachesTheServerByteExactAndAServerMessageReadsThroughReadPbBuffer) {
  // Both return values of pb.loadfile are checked: true for success and nil where a failure would
  // put its message.
  ASSERT_EQ(
      zr5::test::Eval<std::string>(*lua, "tostring(Network.loaded[1]) .. ' ' .. tostring(Network.loaded[2])"),
      "true nil");
  zr5::test::WebSocketTestServer server;
  lua->GetFunction("Network.Connect").Call(net, std::string("127.0.0.1"), static_cast<int>(server.Port()));
  // The first code shows that the connection is up, so the login isn't sent before there is a
  // socket.
  ASSERT_TRUE(StepUntil("#Network.codes >= 1"));

  lua->GetFunction("Network.SendLogin").Call(net);
  ASSERT_TRUE(server.WaitForMessages(0, 1));
  const std::vector<std::uint8_t> frame = server.Received(0).at(0);
  game::LoginRequest expected;
  expected.set_account("ayla");
  expected.set_token("t0k");
  expected.set_server_id(7);
  // The same number as the script's text, 2^53 + 1. Had it passed through a double, it would have
  // arrived as 9007199254740992.
  expected.set_device_id((std::int64_t{1} << 53) + 1);
  expected.add_client_flags(1);
  expected.add_client_flags(-2);
  expected.add_client_flags(300);
  expected.set_platform(game::LoginRequest::PLATFORM_ANDROID);
  const std::string body = expected.SerializeAsString();
  const zr5::test::Bytes header = zr5::test::Header(static_cast<std::int32_t>(body.size()), 1001);
  // Comparing whole frames needs the script's encoder to agree with the C++ library on field order
  // and number encoding, not just on meaning.
  EXPECT_EQ(frame, zr5::test::Join({header, zr5::test::Bytes(body.begin(), body.end())}));
  game::LoginRequest received;
  // Must stop the test here, as frame.size() - 6 below would wrap around for a shorter frame.
  ASSERT_GE(frame.size(), 6u);
  // Skips the 6-byte header: 4 bytes of length and 2 of id.
  ASSERT_TRUE(received.ParseFromArray(frame.data() + 6, static_cast<int>(frame.size() - 6)));
  EXPECT_EQ(received.device_id(), (std::int64_t{1} << 53) + 1);
  EXPECT_EQ(received.client_flags(1), -2);

  game::LoginReply reply;
  reply.set_code(0);
  // 2^60 is 1152921504606846976, more than a double holds exactly in general; the script is
  // expected to see it as decimal text.
  reply.set_role_id(std::uint64_t{1} << 60);
  reply.mutable_hero()->set_name("Ayla");
  reply.mutable_hero()->set_level(12);
  reply.mutable_hero()->add_equips()->set_id(5);
  (*reply.mutable_hero()->mutable_skills())[3].set_name("ice");
  (*reply.mutable_currencies())["gold"] = 250;
  // The explicit length keeps the leading zero byte, which shows that the bytes field isn't cut at
  // a zero.
  reply.set_session(std::string("\0\1\2", 3));
  reply.set_text("welcome");
  server.Send(0, zr5::test::Frame(2001, reply.SerializeAsString()));
  ASSERT_TRUE(StepUntil("#Network.replies >= 1"));
  EXPECT_TRUE(zr5::test::Eval<bool>(*lua, "Network.replies[1].id == 2001"));
  lua->DoString("r = Network.replies[1].reply");
  // The doubled backslashes leave single ones for Lua to decode. Fields the server never set,
  // text_id and vip_level, must read as nil.
  const char* checks[] = {
      "r.code == 0 and r.role_id == '1152921504606846976'",
      "r.hero.name == 'Ayla' and r.hero.level == 12 and r.hero.equips[1].id == 5",
      "r.hero.skills[3].name == 'ice' and r.currencies.gold == 250 and r.session == '\\0\\1\\2'",
      "r.text == 'welcome' and r.text_id == nil and r.vip_level == nil",
  };
  for (const char* check : checks) EXPECT_TRUE(zr5::test::Eval<bool>(*lua, check)) << check;
}

TEST_F(LuaProtobufTest, AMalformedServerMessageIsAScriptErrorThatTheNextFrameSurvives) {
  zr5::test::WebSocketTestServer server;
  lua->GetFunction("Network.Connect").Call(net, std::string("127.0.0.1"), static_cast<int>(server.Port()));
  ASSERT_TRUE(StepUntil("#Network.codes >= 1"));
  engine::LogCapture log;
  game::LoginReply reply;
  reply.set_code(4);
  // In the first frame the hero field announces 0x10, that is 16 bytes, but only 0x08 follows.
  // Both frames travel in one message, so an error in the first could easily lose the second.
  server.Send(0, zr5::test::Join({zr5::test::Frame(2001, "\x1a\x10\x08"),
                                  zr5::test::Frame(2002, reply.SerializeAsString())}));
  // The bad frame fails before its insert, so the first reply recorded is the one from frame 2002.
  ASSERT_TRUE(StepUntil("#Network.replies >= 1"));
  EXPECT_TRUE(
      log.Contains("pb.decode: game.LoginReply.hero: length 16 is past the end of the input (1 bytes left)"));
  EXPECT_TRUE(
      zr5::test::Eval<bool>(*lua, "Network.replies[1].id == 2002 and Network.replies[1].reply.code == 4"));
}

}  // namespace
}  // namespace Brimwick
