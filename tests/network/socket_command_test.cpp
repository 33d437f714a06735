#include "network/socket_command.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log/log.h"
#include "network/network_scripts.h"

namespace Brimwick {
namespace {

class SocketCommandTest : public ::testing::Test {
 protected:
  void TearDown() override { NetworkScripts::Uninstall(); }
  SocketCommand command;
};

TEST_F(SocketCommandTest, HandsTheEventToNetworkOnSocket) {
  std::vector<std::pair<int, std::shared_ptr<ByteBuffer>>> seen;
  NetworkScripts scripts;
  scripts.onSocket = [&](int code, const std::shared_ptr<ByteBuffer>& buffer) {
    seen.emplace_back(code, buffer);
  };
  NetworkScripts::Install(std::move(scripts));
  auto buffer = std::make_shared<ByteBuffer>();
  command.Execute(Message("DispatchMessage", SocketEvent{104, buffer}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, 104);
  EXPECT_EQ(seen[0].second, buffer);
}

TEST_F(SocketCommandTest, WithoutABodyOrTheScriptsNothingIsCalled) {
  engine::LogCapture log;
  command.Execute(Message("DispatchMessage"));
  EXPECT_EQ(log.Entries().size(), 0u);
  command.Execute(Message("DispatchMessage", SocketEvent{101, nullptr}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Main Lua is null!"));
  command.Execute(Message("DispatchMessage", std::string("not an event")));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not a network event"));
}

TEST_F(SocketCommandTest, TheScriptsMayGoAwayWhileTheyHandleAnEvent) {
  int calls = 0;
  NetworkScripts scripts;
  scripts.onSocket = [&](int, const std::shared_ptr<ByteBuffer>&) {
    ++calls;
    NetworkScripts::Uninstall();
  };
  NetworkScripts::Install(std::move(scripts));
  command.Execute(Message("DispatchMessage", SocketEvent{104, nullptr}));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(NetworkScripts::Current().onSocket);
}

TEST_F(SocketCommandTest, AScriptErrorReachesTheCaller) {
  NetworkScripts scripts;
  scripts.onSocket = [](int, const std::shared_ptr<ByteBuffer>&) {
    throw std::runtime_error("script error");
  };
  NetworkScripts::Install(std::move(scripts));
  EXPECT_THROW(command.Execute(Message("DispatchMessage", SocketEvent{104, nullptr})), std::runtime_error);
}

}  // namespace
}  // namespace Brimwick
