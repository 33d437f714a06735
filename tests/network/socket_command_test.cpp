/*
 * Checks how SocketCommand hands a network event from a message to the Lua function
 * Network.OnSocket, and what happens when a part of that path is missing. ScriptedNetwork provides
 * the Lua state and leads script calls back to the C++ callback `onSocket`; a test sets that
 * callback or rewrites the Lua function with DoString. LogCapture tells a silent return from a
 * logged one.
 */
#include "network/socket_command.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/lua/lua_error.h"
#include "support/scripted_network.h"

namespace Brimwick {
namespace {

class SocketCommandTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Engine::Reset(); }
  SocketCommand command;
};

TEST_F(SocketCommandTest, HandsTheEventToNetworkOnSocket) {
  zr5::test::ScriptedNetwork scripts;
  std::vector<std::pair<int, std::shared_ptr<ByteBuffer>>> seen;
  scripts.onSocket = [&](int code, const std::shared_ptr<ByteBuffer>& buffer) {
    seen.emplace_back(code, buffer);
  };
  auto buffer = std::make_shared<ByteBuffer>();
  command.Execute(Message("DispatchMessage", SocketEvent{104, buffer}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, 104);
  // Compares the pointers: the very same buffer comes back out of Lua, not a copy.
  EXPECT_EQ(seen[0].second, buffer);
}

TEST_F(SocketCommandTest, WithoutABodyOrTheScriptsNothingIsCalled) {
  engine::LogCapture log;
  command.Execute(Message("DispatchMessage"));
  // No scripts exist yet either, so the empty log shows that a missing body ends the call before
  // the Lua state is missed.
  EXPECT_EQ(log.Entries().size(), 0u);
  command.Execute(Message("DispatchMessage", SocketEvent{101, nullptr}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Main Lua is null!"));
  command.Execute(Message("DispatchMessage", std::string("not an event")));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not a network event"));

  // A state without the function: nothing is called, nothing is logged.
  zr5::test::ScriptedNetwork scripts;
  scripts.Lua()->DoString("Network.OnSocket = nil");
  // A fresh capture, since `log` already holds the two errors from above.
  engine::LogCapture quiet;
  command.Execute(Message("DispatchMessage", SocketEvent{104, nullptr}));
  EXPECT_TRUE(quiet.Entries().empty());
}

TEST_F(SocketCommandTest, TheScriptsMayGoAwayWhileTheyHandleAnEvent) {
  zr5::test::ScriptedNetwork scripts;
  int calls = 0;
  // The function removes its own table while running, so the second Execute finds nothing to call
  // and the count stays at 1.
  scripts.Lua()->DoString("function Network.OnSocket() Probe.OnSocket(0, nil) Network = nil end");
  scripts.onSocket = [&](int, const std::shared_ptr<ByteBuffer>&) { ++calls; };
  command.Execute(Message("DispatchMessage", SocketEvent{104, nullptr}));
  command.Execute(Message("DispatchMessage", SocketEvent{104, nullptr}));
  EXPECT_EQ(calls, 1);
}

TEST_F(SocketCommandTest, AScriptErrorReachesTheCaller) {
  zr5::test::ScriptedNetwork scripts;
  scripts.onSocket = [](int, const std::shared_ptr<ByteBuffer>&) {
    throw std::runtime_error("script error");
  };
  EXPECT_THROW(command.Execute(Message("DispatchMessage", SocketEvent{104, nullptr})), engine::LuaError);
  // The event carries no buffer, so `buffer` is nil and the method call fails inside Lua itself,
  // not in the C++ callback.
  scripts.Lua()->DoString("function Network.OnSocket(code, buffer) return buffer:ReadShort() end");
  EXPECT_THROW(command.Execute(Message("DispatchMessage", SocketEvent{104, nullptr})), engine::LuaError);
}

}  // namespace
}  // namespace Brimwick
