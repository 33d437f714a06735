// Game-server messages per second from a local server: the raw WebSocket receive rate beside the full path
// through framing, the network manager's queue and the fixed-step dispatch, up to a C++ command reading the
// id in place of the scripts' one, and through the scripts' command into the script host's Lua
// Network.OnSocket that reads the id. Arguments: frames per WebSocket message.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/constants.h"
#include "core/facade.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/lua/lua_state.h"
#include "engine/net/websocket.h"
#include "foundation/config/app_const.h"
#include "network/network_lua.h"
#include "network/network_manager.h"
#include "network/protocal.h"
#include "network/socket_command.h"
#include "network/socket_settings.h"
#include "support/network_events.h"
#include "support/scripted_network.h"
#include "support/websocket_test_server.h"

namespace {

using zr5::test::Bytes;
using zr5::test::Frame;

constexpr std::size_t kMessagesPerBatch = 1000;

// One WebSocket message holding `frames` frames of a 64-byte body each.
Bytes Message(int frames) {
  Bytes out;
  const Bytes frame = Frame(2001, std::string(64, 'x'));
  for (int i = 0; i < frames; ++i) out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

void BM_RawWebSocketReceive(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  engine::Log::SetConsole(false);
  zr5::test::WebSocketTestServer server;
  std::size_t received = 0;
  {
    engine::net::WebSocket socket(server.Url());
    bool open = false;
    socket.onOpen = [&] { open = true; };
    socket.onMessage = [&](engine::net::WebSocketMessage&) { ++received; };
    socket.Connect();
    while (!open) {
      engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
      engine::net::WebSocket::DispatchEvents();
    }
    const Bytes message = Message(frames);
    for (auto _ : state) {
      const std::size_t target = received + kMessagesPerBatch;
      server.SendMany(0, message, kMessagesPerBatch);
      while (received < target) {
        engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
        engine::net::WebSocket::DispatchEvents();
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kMessagesPerBatch * frames));
  state.counters["messages/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kMessagesPerBatch), benchmark::Counter::kIsRate);
  engine::Engine::Reset();
}
BENCHMARK(BM_RawWebSocketReceive)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The "DispatchMessage" command of the benchmarks: it counts the events and hands each on to `handOn`,
// which reads the id on the C++ side or passes the event to the scripts' command.
struct CountedDispatch : Brimwick::ControllerCommand {
  static inline std::size_t delivered = 0;
  static inline bool open = false;
  static inline std::function<void(const Brimwick::IMessage&, const Brimwick::SocketEvent&)> handOn;

  void Execute(const Brimwick::IMessage& message) override {
    const auto* event = std::any_cast<Brimwick::SocketEvent>(&message.Body());
    if (!event) return;
    if (event->first == Brimwick::Protocal::Connect) open = true;
    if (event->first != Brimwick::Protocal::Message) return;
    ++delivered;
    handOn(message, *event);
  }
};

// The C++ side: the id read where the scripts' command would run.
void ReadIdInCpp(const Brimwick::IMessage&, const Brimwick::SocketEvent& event) {
  benchmark::DoNotOptimize(event.second->ReadShort());
}

// Into Lua: the scripts' own command, into the facade's script host's Network.OnSocket, which reads the id
// (with the JIT off as on the device).
struct IntoLua {
  IntoLua() {
    scripts.Lua()->SetJit(false);
    scripts.Lua()->DoString(
        "function Network.OnSocket(code, buffer) if code == 104 then lastId = buffer:ReadShort() end end");
    CountedDispatch::handOn = [](const Brimwick::IMessage& message, const Brimwick::SocketEvent&) {
      Brimwick::SocketCommand().Execute(message);
    };
  }
  zr5::test::ScriptedNetwork scripts;
};

// The connection, the network manager and the counting command, before the first message.
Brimwick::NetworkManager* Connect(zr5::test::WebSocketTestServer& server) {
  using namespace Brimwick;
  CountedDispatch::delivered = 0;
  CountedDispatch::open = false;
  AppFacade& facade = AppFacade::Instance();
  facade.RegisterCommand(NotiConst::DISPATCH_MESSAGE,
                         CommandType::Of<CountedDispatch>(NotiConst::DISPATCH_MESSAGE));
  NetworkManager* manager = facade.AddManager<NetworkManager>();
  AppConst::SocketAddress = "127.0.0.1";
  AppConst::SocketPort = server.Port();
  manager->SendConnect();
  engine::Engine& frame = engine::Engine::Get();
  while (!CountedDispatch::open) {
    engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
    frame.Step(engine::Time::FixedDeltaTime());
  }
  return manager;
}

// The full path, the events handed on by CountedDispatch::handOn.
void RunDispatch(benchmark::State& state) {
  using namespace Brimwick;
  const int frames = static_cast<int>(state.range(0));
  engine::Log::SetConsole(false);
  zr5::test::WebSocketTestServer server;
  Connect(server);
  engine::Engine& frame = engine::Engine::Get();
  const float step = engine::Time::FixedDeltaTime();
  const Bytes message = Message(frames);
  for (auto _ : state) {
    const std::size_t target = CountedDispatch::delivered + kMessagesPerBatch * frames;
    server.SendMany(0, message, kMessagesPerBatch);
    while (CountedDispatch::delivered < target) {
      // Wait only when neither the socket nor the manager's queue holds anything to step through.
      if (engine::net::WebSocket::PendingEvents() == 0 && NetworkManager::QueuedEvents() == 0)
        engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
      frame.Step(step);  // one fixed step drains the queue; the update dispatches the socket's events
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kMessagesPerBatch * frames));
  state.counters["messages/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kMessagesPerBatch), benchmark::Counter::kIsRate);
  engine::Engine::Reset();
}

void BM_FramingQueueAndFixedStepDispatch(benchmark::State& state) {
  CountedDispatch::handOn = &ReadIdInCpp;
  RunDispatch(state);
}
BENCHMARK(BM_FramingQueueAndFixedStepDispatch)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same into the scripts' Network.OnSocket.
void BM_FramingQueueDispatchIntoLua(benchmark::State& state) {
  IntoLua lua;
  RunDispatch(state);
}
BENCHMARK(BM_FramingQueueDispatchIntoLua)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- 64 KiB messages: memory beside its C++ anchor ----

// The process's peak resident set so far, in MiB.
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// 64 KiB messages of one frame each through the whole path, in batches of 100 sent at once: /0 stops at
// the C++ side (reading the id where the scripts' command would run), /1 goes through the scripts' command
// into a Lua Network.OnSocket that reads the id and drops the buffer. Counters: messages per second and the
// process's peak resident MiB, so run each in a process of its own (tools/bench-messages.sh does, and
// prints the Lua figures beside their C++ anchor).
void BM_LargeMessages(benchmark::State& state) {
  using namespace Brimwick;
  constexpr std::size_t kBatch = 100;
  constexpr int kBatches = 10;
  engine::Log::SetConsole(false);
  std::unique_ptr<IntoLua> lua;
  if (state.range(0) == 1)
    lua = std::make_unique<IntoLua>();
  else
    CountedDispatch::handOn = &ReadIdInCpp;
  zr5::test::WebSocketTestServer server;
  Connect(server);
  engine::Engine& frame = engine::Engine::Get();
  const float step = engine::Time::FixedDeltaTime();
  const Bytes message = Frame(2001, std::string(64 * 1024 - 6, 'x'));
  for (auto _ : state) {
    for (int b = 0; b < kBatches; ++b) {
      const std::size_t target = CountedDispatch::delivered + kBatch;
      server.SendMany(0, message, kBatch);
      while (CountedDispatch::delivered < target) {
        if (engine::net::WebSocket::PendingEvents() == 0 && NetworkManager::QueuedEvents() == 0)
          engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
        frame.Step(step);
      }
    }
  }
  state.counters["msgs_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kBatch * kBatches), benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = PeakResidentMiB();
  lua.reset();
  engine::Engine::Reset();
}
BENCHMARK(BM_LargeMessages)->Arg(0)->Arg(1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
