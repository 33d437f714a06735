// The account client's login reply with a large server list (the argument: servers; 24,000 make about
// 3 MB): the longest frame the main thread spends while the reply comes in, is read where it is received
// and is applied, beside the anchor of the same reply read and applied on the main thread in one go
// (LoginCallback), which is what one frame cost when replies were parsed there.

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/lua/script_log.h"
#include "foundation/config/user_config.h"
#include "network/account/center_server_manager.h"
#include "support/http_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string LoginReply(int servers) {
  std::string reply =
      R"({"errorCode": 0, "data": {"accountName": "big", "roleInfoList": [{"sid": 7, "roleLv": 35}],)"
      R"( "serverList": [)";
  for (int i = 0; i < servers; ++i) {
    if (i > 0) reply += ',';
    reply += fmt::format(R"({{"sid": {}, "name": "Server {}", "nickname": " S{} ", "addr": "10.0.{}.{}",)"
                         R"( "port": "7{:03}", "status": 1, "isNew": 0, "openTime": {}, "tips": "t"}})",
                         i + 1, i + 1, i + 1, i / 256, i % 256, i % 1000, 1700000000 + i);
  }
  return reply + "]}}";
}

void Quiet() {
  engine::Log::SetConsole(false);
  engine::ScriptLog::SetEnabled(false);
}

// Between iterations, outside what is measured: the lists a login filled, as before the first login.
void Forget(CenterServerManager& manager) {
  Config::User_Config::serverList.reset();
  Config::User_Config::lastServerList.reset();
  Config::User_Config::roleInfoList.reset();
  manager.ServerList.reset();
  manager.LastServer.reset();
  manager.RoleInfoList.reset();
}

void BM_LoginReply_LongestFrame(benchmark::State& state) {
  Quiet();
  const std::string reply = LoginReply(static_cast<int>(state.range(0)));
  zr5::test::HttpTestServer server([&](zr5::test::HttpExchange& e) { e.Respond(200, reply); });
  CenterServerManager* manager = CenterServerManager::Instance();
  manager->url = server.Url("/api.php");
  double longest = 0;
  for (auto _ : state) {
    bool done = false;
    manager->LoginRequest([&] { done = true; });
    while (!done) {
      const auto began = Clock::now();
      engine::Engine::Get().Step(0.0f);
      longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    }
    Forget(*manager);
  }
  state.counters["longest_frame_ms"] = longest;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(reply.size()));
  engine::Engine::Reset();
}

// The anchor: the whole reply read and applied on the main thread, in one frame.
void BM_LoginReply_ReadOnTheMainThread(benchmark::State& state) {
  Quiet();
  const std::string reply = LoginReply(static_cast<int>(state.range(0)));
  CenterServerManager* manager = CenterServerManager::Instance();
  for (auto _ : state) {
    manager->LoginCallback(reply);
    state.PauseTiming();
    Forget(*manager);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(reply.size()));
  engine::Engine::Reset();
}

BENCHMARK(BM_LoginReply_LongestFrame)->Arg(24000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoginReply_ReadOnTheMainThread)->Arg(24000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
