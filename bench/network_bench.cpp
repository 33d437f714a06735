// Game-server messages per second from a local server: the raw WebSocket receive rate beside the full path
// through framing, the network manager's queue and the fixed-step dispatch, up to the script door and into a
// Lua Network.OnSocket that reads the id. Arguments: frames per WebSocket message.

#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "network/network_scripts.h"
#include "network/protocal.h"
#include "network/socket_command.h"
#include "network/socket_settings.h"
#include "support/network_events.h"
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

// The full path, with `script` standing where Network.OnSocket is: it reads the message id.
void RunDispatch(benchmark::State& state,
                 const std::function<void(int, const std::shared_ptr<Brimwick::ByteBuffer>&)>& script) {
  using namespace Brimwick;
  const int frames = static_cast<int>(state.range(0));
  engine::Log::SetConsole(false);
  zr5::test::WebSocketTestServer server;
  AppFacade& facade = AppFacade::Instance();
  facade.RegisterCommand(NotiConst::DISPATCH_MESSAGE,
                         CommandType::Of<SocketCommand>(NotiConst::DISPATCH_MESSAGE));
  NetworkManager* manager = facade.AddManager<NetworkManager>();
  std::size_t delivered = 0;
  bool open = false;
  NetworkScripts scripts;
  scripts.onSocket = [&](int code, const std::shared_ptr<ByteBuffer>& buffer) {
    if (code == Protocal::Connect) open = true;
    if (code == Protocal::Message) ++delivered;
    script(code, buffer);
  };
  NetworkScripts::Install(std::move(scripts));
  AppConst::SocketAddress = "127.0.0.1";
  AppConst::SocketPort = server.Port();
  manager->SendConnect();
  engine::Engine& frame = engine::Engine::Get();
  const float step = engine::Time::FixedDeltaTime();
  while (!open) {
    engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
    frame.Step(step);
  }
  const Bytes message = Message(frames);
  for (auto _ : state) {
    const std::size_t target = delivered + kMessagesPerBatch * frames;
    server.SendMany(0, message, kMessagesPerBatch);
    while (delivered < target) {
      // Wait only when neither the socket nor the manager's queue holds anything to step through.
      if (engine::net::WebSocket::PendingEvents() == 0 && NetworkManager::QueuedEvents() == 0)
        engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
      frame.Step(step);  // one fixed step drains the queue; the update dispatches the socket's events
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kMessagesPerBatch * frames));
  state.counters["messages/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kMessagesPerBatch), benchmark::Counter::kIsRate);
  NetworkScripts::Uninstall();
  engine::Engine::Reset();
}

void BM_FramingQueueAndFixedStepDispatch(benchmark::State& state) {
  RunDispatch(state, [](int code, const std::shared_ptr<Brimwick::ByteBuffer>& buffer) {
    if (code == Brimwick::Protocal::Message) benchmark::DoNotOptimize(buffer->ReadShort());
  });
}
BENCHMARK(BM_FramingQueueAndFixedStepDispatch)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same into a Lua Network.OnSocket that reads the id, with the JIT off as on the device.
void BM_FramingQueueDispatchIntoLua(benchmark::State& state) {
  engine::LuaState lua;
  // The network layer's classes are all the handler touches.
  engine::BindEngine(lua);
  Brimwick::BindNetwork(lua);
  lua.SetJit(false);
  lua.DoString(
      "Network = {} function Network.OnSocket(code, buffer) if code == 104 then lastId = buffer:ReadShort() "
      "end end");
  engine::LuaFunction onSocket = lua.GetFunction("Network.OnSocket");
  RunDispatch(state, [&](int code, const std::shared_ptr<Brimwick::ByteBuffer>& buffer) {
    onSocket.Call(code, buffer);
  });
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
// the C++ side (reading the id where Network.OnSocket would be called), /1 goes into a Lua
// Network.OnSocket that reads the id and drops the buffer. Counters: messages per second and the
// process's peak resident MiB, so run each in a process of its own (tools/bench-messages.sh does, and
// prints the Lua figures beside their C++ anchor).
void BM_LargeMessages(benchmark::State& state) {
  using namespace Brimwick;
  constexpr std::size_t kBatch = 100;
  constexpr int kBatches = 10;
  const bool scriptSide = state.range(0) == 1;
  engine::Log::SetConsole(false);
  engine::LuaState lua;
  engine::BindEngine(lua);
  Brimwick::BindNetwork(lua);
  lua.SetJit(false);
  lua.DoString(
      "Network = {} function Network.OnSocket(code, buffer) if code == 104 then lastId = "
      "buffer:ReadShort() end end");
  engine::LuaFunction intoLua = lua.GetFunction("Network.OnSocket");
  zr5::test::WebSocketTestServer server;
  AppFacade& facade = AppFacade::Instance();
  facade.RegisterCommand(NotiConst::DISPATCH_MESSAGE,
                         CommandType::Of<SocketCommand>(NotiConst::DISPATCH_MESSAGE));
  NetworkManager* manager = facade.AddManager<NetworkManager>();
  std::size_t delivered = 0;
  bool open = false;
  NetworkScripts scripts;
  scripts.onSocket = [&](int code, const std::shared_ptr<ByteBuffer>& buffer) {
    if (code == Protocal::Connect) open = true;
    if (code != Protocal::Message) return;
    ++delivered;
    if (scriptSide)
      intoLua.Call(code, buffer);
    else
      benchmark::DoNotOptimize(buffer->ReadShort());
  };
  NetworkScripts::Install(std::move(scripts));
  AppConst::SocketAddress = "127.0.0.1";
  AppConst::SocketPort = server.Port();
  manager->SendConnect();
  engine::Engine& frame = engine::Engine::Get();
  const float step = engine::Time::FixedDeltaTime();
  while (!open) {
    engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
    frame.Step(step);
  }
  const Bytes message = Frame(2001, std::string(64 * 1024 - 6, 'x'));
  for (auto _ : state) {
    for (int b = 0; b < kBatches; ++b) {
      const std::size_t target = delivered + kBatch;
      server.SendMany(0, message, kBatch);
      while (delivered < target) {
        if (engine::net::WebSocket::PendingEvents() == 0 && NetworkManager::QueuedEvents() == 0)
          engine::net::WebSocket::WaitForEvents(std::chrono::milliseconds(50));
        frame.Step(step);
      }
    }
  }
  state.counters["msgs_per_s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kBatch * kBatches), benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = PeakResidentMiB();
  NetworkScripts::Uninstall();
  engine::Engine::Reset();
}
BENCHMARK(BM_LargeMessages)->Arg(0)->Arg(1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
