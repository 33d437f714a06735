#include "network/network_manager.h"
#include "foundation/config/app_const.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/constants.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "network/platform/sdk_interface.h"
#include "network/protocal.h"
#include "network/socket_settings.h"
#include "support/network_events.h"
#include "support/scripted_network.h"
#include "support/websocket_test_server.h"

namespace Brimwick {
namespace {

using namespace std::chrono_literals;
using Quillmore::Network::ConnectObserver;
using Quillmore::Network::SocketSettings;
using zr5::test::Frame;
using zr5::test::Header;
using zr5::test::Join;
using zr5::test::WebSocketTestServer;

constexpr float kStep = 0.02f;

// What reached the scripts' Network.OnSocket, with the scaled time of the call.
struct Delivered {
  int code;
  std::shared_ptr<ByteBuffer> buffer;
  float time;
};

class NetworkManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The time-outs under test count real time: here it passes with the steps.
    engine::Time::SetRealtimeFromSteps(true);
    ConnectObserver::inReconnect = false;
    ConnectObserver::reconnectCount = 0;
    AppFacade& facade = AppFacade::Instance();
    facade.RegisterCommand(NotiConst::DISPATCH_MESSAGE,
                           CommandType::Of<SocketCommand>(NotiConst::DISPATCH_MESSAGE));
    manager = facade.AddManager<NetworkManager>();
    scripts.onSocket = [this](int code, const std::shared_ptr<ByteBuffer>& buffer) {
      delivered.push_back({code, buffer, engine::Time::TimeSinceStart()});
      if (onSocket) onSocket(code);
    };
    scripts.called = [this](const std::string& name) { called.push_back(name); };
  }

  void TearDown() override {
    engine::Engine::Reset();
    NetworkManager::inGame = false;
    NetworkManager::isKickOut = false;
    ConnectObserver::inReconnect = false;
    ConnectObserver::reconnectCount = 0;
    SDKInterface::status = 0;
    SocketSettings::maxHeldBytes = 16u * 1024 * 1024;
    engine::MonotonicClock::SetShared(nullptr);
  }

  // Waits until a connection being opened has opened or failed, then dispatches its events into the
  // manager's queue without advancing game time: the network's I/O looks instantaneous to the game.
  void SettleIo() {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (manager->SocketClient().ReadyState() == engine::net::WebSocketState::Connecting &&
           engine::net::WebSocket::PendingEvents() == 0 && std::chrono::steady_clock::now() < end)
      engine::net::WebSocket::WaitForEvents(20ms);
    engine::Engine::Get().Step(0);
  }
  // One frame of one fixed step, with the I/O settled before and after.
  void FixedStep() {
    SettleIo();
    engine::Engine::Get().Step(kStep);
    SettleIo();
  }
  void FixedSteps(int n) {
    for (int i = 0; i < n; ++i) FixedStep();
  }
  // Steps until the scripts have received `code` (at most `limit` steps); true when they did.
  bool StepUntilDelivered(int code, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (Count(code) > 0) return true;
      FixedStep();
    }
    return Count(code) > 0;
  }
  // Dispatches real I/O (without game time) until `done` holds.
  template <typename P>
  bool PumpUntil(P done) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine::net::WebSocket::WaitForEvents(20ms);
      engine::Engine::Get().Step(0);
    }
    return true;
  }

  void Connect(WebSocketTestServer& server) {
    AppConst::SocketAddress = "127.0.0.1";
    AppConst::SocketPort = server.Port();
    manager->SendConnect();
    ASSERT_TRUE(StepUntilDelivered(Protocal::Connect, 50));
    ASSERT_TRUE(server.WaitForConnections(1));
    delivered.clear();
  }

  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const auto& d : delivered) out.push_back(d.code);
    return out;
  }
  std::size_t Count(int code) const {
    std::size_t n = 0;
    for (const auto& d : delivered) n += d.code == code;
    return n;
  }
  std::vector<float> TimesOf(int code) const {
    std::vector<float> out;
    for (const auto& d : delivered)
      if (d.code == code) out.push_back(d.time);
    return out;
  }

  zr5::test::ScriptedNetwork scripts;
  NetworkManager* manager = nullptr;
  std::vector<Delivered> delivered;
  std::vector<std::string> called;
  std::function<void(int)> onSocket;
};

// ---- messages ----

TEST_F(NetworkManagerTest, ServerMessagesReachTheScriptsAtTheNextFixedStep) {
  WebSocketTestServer server;
  Connect(server);
  server.Send(0, Join({Frame(1001, "a"), Frame(1002, "bc")}));
  server.Send(0, Header(0, 10000));
  ASSERT_TRUE(PumpUntil([] { return NetworkManager::QueuedEvents() == 3; }));
  EXPECT_TRUE(delivered.empty());
  FixedStep();
  ASSERT_EQ(Codes(), (std::vector<int>{Protocal::Message, Protocal::Message, Protocal::PingUpdate}));
  EXPECT_EQ(delivered[0].buffer->ReadShort(), 1001);
  EXPECT_EQ(delivered[0].buffer->ReadPbBuffer(), "a");
  EXPECT_EQ(delivered[1].buffer->ReadShort(), 1002);
  EXPECT_EQ(delivered[1].buffer->ReadPbBuffer(), "bc");
}

// The frame's fixed step comes before its dispatch of the socket's events: a connection that the network
// thread opened just before the frame must not look open to the heartbeat countdown yet.
TEST_F(NetworkManagerTest, TheScriptsHearConnectedBeforeTheFirstHeartbeatIsDue) {
  WebSocketTestServer server;
  AppConst::SocketAddress = "127.0.0.1";
  AppConst::SocketPort = server.Port();
  manager->SendConnect();
  ASSERT_TRUE(engine::net::WebSocket::WaitForEvents(5s));  // open on the network thread, event waiting
  engine::Engine::Get().Step(kStep);
  engine::Engine::Get().Step(kStep);
  EXPECT_EQ(Codes(), (std::vector<int>{Protocal::Connect, Protocal::HeartBeat2Server}));
}

// A server that floods while the scripts take nothing: the bytes waiting (in the socket and in the
// manager's queue) stay within the setting, reading stops, and once the queue drains every frame arrives
// in order.
TEST_F(NetworkManagerTest, AFloodStaysWithinTheHeldBytesAndEveryFrameStillArrives) {
  constexpr std::size_t kLimit = 128 * 1024;
  constexpr int kFramesPerMessage = 4;
  constexpr int kMessages = 40000;  // 17 MB of frames
  SocketSettings::maxHeldBytes = kLimit;
  WebSocketTestServer server;
  Connect(server);
  for (int m = 0; m < kMessages; ++m) {
    std::vector<std::uint8_t> message;
    for (int f = 0; f < kFramesPerMessage; ++f) {
      const std::int32_t index = m * kFramesPerMessage + f;
      std::string body(100, 'x');
      std::memcpy(body.data(), &index, sizeof index);
      const auto frame = Frame(2001, body);
      message.insert(message.end(), frame.begin(), frame.end());
    }
    server.Send(0, std::move(message));
  }
  // At most one message beyond the limit, each of its frames counting its bytes and one queued event.
  const std::size_t bound = kLimit + kFramesPerMessage * (106 + engine::net::WebSocketHold::kEventCost);
  Quillmore::Network::WebSocketClient& socket = manager->SocketClient();

  NetworkManager::isKickOut = true;
  ASSERT_TRUE(PumpUntil([&] { return socket.ReadingHeld(); }));
  engine::Engine::Get().Step(0);
  EXPECT_LE(socket.HeldBytes(), bound);
  EXPECT_GE(socket.HeldBytes(), kLimit);
  EXPECT_LT(NetworkManager::QueuedEvents(), kLimit / 106);
  EXPECT_TRUE(delivered.empty());

  NetworkManager::isKickOut = false;
  std::int32_t next = 0;
  bool inOrder = true;
  std::size_t peak = 0;
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (next < kMessages * kFramesPerMessage && std::chrono::steady_clock::now() < end) {
    engine::net::WebSocket::WaitForEvents(20ms);
    FixedStep();
    peak = std::max(peak, socket.HeldBytes());
    for (const Delivered& d : delivered) {
      if (d.code != Protocal::Message) continue;
      EXPECT_EQ(d.buffer->ReadShort(), 2001);
      inOrder = inOrder && d.buffer->ReadInt() == next;
      ++next;
    }
    delivered.clear();
  }
  EXPECT_EQ(next, kMessages * kFramesPerMessage);
  EXPECT_TRUE(inOrder);
  EXPECT_LE(peak, bound);
}

TEST_F(NetworkManagerTest, ARequestBufferReachesTheServerByteExact) {
  WebSocketTestServer server;
  Connect(server);
  auto request = std::make_shared<ByteBuffer>();
  request->WriteInt(6);
  request->WriteShort(3005);
  request->WriteFloat(1.5f);
  request->WriteShort(0xBEEF);
  const std::vector<std::uint8_t> expected = request->ToBytes();
  manager->SendMessage(request);
  ASSERT_TRUE(server.WaitForMessages(0, 1));
  EXPECT_EQ(server.Received(0)[0], expected);
  EXPECT_EQ(request->Length(), 0);
}

TEST_F(NetworkManagerTest, TheSecondQueueFollowsTheFirst) {
  NetworkManager::AddEvent(Protocal::WeakMessage, std::make_shared<ByteBuffer>());
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  EXPECT_EQ(NetworkManager::QueuedWeakEvents(), 1u);
  FixedStep();
  EXPECT_EQ(Codes(), (std::vector<int>{Protocal::Message, Protocal::Message, Protocal::WeakMessage}));
}

TEST_F(NetworkManagerTest, CodeZeroIsRefused) {
  engine::LogCapture log;
  NetworkManager::AddEvent(0, std::make_shared<ByteBuffer>());
  EXPECT_EQ(NetworkManager::QueuedEvents(), 0u);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "Network AddEvent error: 0 key is not exist\nStackTrace:"));
}

TEST_F(NetworkManagerTest, WhileKickedOutNothingIsDrainedUntilTheFlagIsCleared) {
  NetworkManager::isKickOut = true;
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  FixedSteps(5);
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(NetworkManager::QueuedEvents(), 1u);
  NetworkManager::isKickOut = false;
  FixedStep();
  EXPECT_EQ(Codes(), std::vector<int>{Protocal::Message});
}

TEST_F(NetworkManagerTest, KickOutDeliversTheCodeAndNeverReconnects) {
  WebSocketTestServer server;
  Connect(server);
  NetworkManager::inGame = true;
  manager->StartHeartBeat();
  manager->KickOut(Protocal::KickOut);
  EXPECT_TRUE(manager->SocketClient().isHeartBeatStopped());
  FixedStep();
  EXPECT_EQ(Codes(), std::vector<int>{Protocal::KickOut});
  EXPECT_TRUE(server.WaitForClientClose(0));
  FixedSteps(500);
  EXPECT_EQ(Codes(), std::vector<int>{Protocal::KickOut});
  EXPECT_EQ(server.Connections(), 1u);
  EXPECT_FALSE(manager->lostConnect());
}

TEST_F(NetworkManagerTest, AScriptErrorEndsTheStepAndTheRestWaits) {
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  NetworkManager::AddEvent(Protocal::Connect, std::make_shared<ByteBuffer>());
  NetworkManager::AddEvent(Protocal::WeakMessage, std::make_shared<ByteBuffer>());
  onSocket = [](int code) {
    if (code == Protocal::Message) throw std::runtime_error("attempt to index a nil value");
  };
  engine::LogCapture log;
  FixedStep();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Exception, "attempt to index a nil value"));
  EXPECT_EQ(Codes(), std::vector<int>{Protocal::Message});
  EXPECT_EQ(NetworkManager::QueuedEvents(), 1u);
  EXPECT_EQ(NetworkManager::QueuedWeakEvents(), 1u);
  onSocket = nullptr;
  FixedStep();
  EXPECT_EQ(Codes(), (std::vector<int>{Protocal::Message, Protocal::Connect, Protocal::WeakMessage}));
}

TEST_F(NetworkManagerTest, AHandlerMayQueueEventsWhileItRuns) {
  onSocket = [](int code) {
    if (code == Protocal::Message)
      NetworkManager::AddEvent(Protocal::PingUpdate, std::make_shared<ByteBuffer>());
  };
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  FixedStep();
  EXPECT_EQ(Codes(), (std::vector<int>{Protocal::Message, Protocal::PingUpdate}));
}

TEST_F(NetworkManagerTest, WithoutTheScriptsEventsAreDroppedAndStillCounted) {
  scripts.Close();
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i) NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  FixedStep();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Main Lua is null!"));
  EXPECT_EQ(NetworkManager::QueuedEvents(), 0u);
  // The next window's first drain publishes the count.
  for (int i = 0; i < 50; ++i) engine::Engine::Get().Step(kStep);
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  FixedStep();
  EXPECT_EQ(manager->lastMessageCount(), 3);
}

TEST_F(NetworkManagerTest, TheScriptEntryPointsGoThroughTheScripts) {
  manager->OnInit();
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  manager->AddGamePauseEvent([](bool, int) {});
  manager->Unload();
  EXPECT_EQ(called, (std::vector<std::string>{"Network.Start", "Network.Unload"}));
  EXPECT_EQ(NetworkManager::QueuedEvents(), 0u);
  scripts.Close();
  manager->OnInit();  // nothing to call: nothing happens
  EXPECT_EQ(called.size(), 2u);
}

TEST_F(NetworkManagerTest, DestructionUnbindsTheListener) {
  engine::LogCapture log;
  EXPECT_TRUE(ConnectObserver::HasEventListener());
  engine::DestroyImmediate(manager);
  EXPECT_FALSE(ConnectObserver::HasEventListener());
  EXPECT_TRUE(log.Contains("~NetworkManager was destroy"));
}

// ---- out of game ----

TEST_F(NetworkManagerTest, OutOfGameEveryEventIsDispatchedUnchanged) {
  for (int code : {Protocal::Disconnect, Protocal::Message, Protocal::LostConnect, Protocal::Message})
    NetworkManager::AddEvent(code, std::make_shared<ByteBuffer>());
  FixedStep();
  EXPECT_EQ(Codes(), (std::vector<int>{Protocal::Disconnect, Protocal::Message, Protocal::LostConnect,
                                       Protocal::Message}));
  EXPECT_FALSE(manager->lostConnect());
  FixedSteps(100);
  EXPECT_EQ(Count(Protocal::BeginReconnect), 0u);
}

// ---- in game ----

TEST_F(NetworkManagerTest, InGameADropReconnectsAndSucceeds) {
  WebSocketTestServer server;
  Connect(server);
  NetworkManager::inGame = true;
  server.Drop(0);
  ASSERT_TRUE(PumpUntil([] { return NetworkManager::QueuedEvents() == 1; }));
  // A message queued behind the loss belongs to the lost connection.
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  FixedStep();
  EXPECT_EQ(Codes(), std::vector<int>{Protocal::Disconnect});
  EXPECT_TRUE(manager->lostConnect());
  const float lost = delivered[0].time;

  ASSERT_TRUE(StepUntilDelivered(Protocal::Reconnected, 200));
  const auto begins = TimesOf(Protocal::BeginReconnect);
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_GE(begins[0] - lost, 1.0f);
  EXPECT_LE(begins[0] - lost, 1.0f + 4 * kStep);
  EXPECT_EQ(Codes(),
            (std::vector<int>{Protocal::Disconnect, Protocal::BeginReconnect, Protocal::Reconnected}));
  EXPECT_EQ(Count(Protocal::LostConnect), 0u);
  EXPECT_FALSE(manager->lostConnect());
  EXPECT_EQ(ConnectObserver::reconnectCount, 0);
  EXPECT_EQ(server.Connections(), 2u);
  // The new connection carries messages again.
  server.Send(1, Frame(5, "again"));
  ASSERT_TRUE(PumpUntil([] { return NetworkManager::QueuedEvents() == 1; }));
  FixedStep();
  EXPECT_EQ(Codes().back(), Protocal::Message);
}

TEST_F(NetworkManagerTest, InGameAReconnectRequestIsTakenByTheManagerAndTheRestWaitsAStep) {
  NetworkManager::inGame = true;
  NetworkManager::AddEvent(Protocal::LostConnect, ConnectObserver::tempData());
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  NetworkManager::AddEvent(Protocal::WeakMessage, std::make_shared<ByteBuffer>());
  FixedStep();
  // Only this queue's drain ends; the second queue is still drained.
  EXPECT_EQ(Codes(), std::vector<int>{Protocal::WeakMessage});
  EXPECT_EQ(NetworkManager::QueuedEvents(), 1u);
  FixedStep();
  EXPECT_EQ(Codes(), (std::vector<int>{Protocal::WeakMessage, Protocal::Message}));
  EXPECT_TRUE(StepUntilDelivered(Protocal::BeginReconnect, 60));
}

TEST_F(NetworkManagerTest, InGameARefusingServerGetsFourAttemptsThenGiveUp) {
  auto server = std::make_unique<WebSocketTestServer>();
  Connect(*server);
  NetworkManager::inGame = true;
  AppConst::SocketPort = zr5::test::RefusingPort();
  server.reset();  // the connection drops and nothing listens any more
  ASSERT_TRUE(PumpUntil([] { return NetworkManager::QueuedEvents() == 1; }));
  FixedStep();
  ASSERT_EQ(Codes(), std::vector<int>{Protocal::Disconnect});
  const float lost = delivered[0].time;

  ASSERT_TRUE(StepUntilDelivered(Protocal::MaxReconnCountReached, 2000));
  const auto begins = TimesOf(Protocal::BeginReconnect);
  ASSERT_EQ(begins.size(), 4u);
  // The first attempt connects 1 s after the loss; each failed at once, and the next is due 5 s after the
  // previous one ended, plus its own 1 s wait.
  EXPECT_NEAR(begins[0] - lost, 1.0f + 2 * kStep, 3 * kStep);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(begins[i] - begins[i - 1], 6.0f + 2 * kStep, 3 * kStep) << i;
  // Every attempt's failure reaches the scripts; 112 comes on the step after the fourth, at once.
  EXPECT_EQ(Count(Protocal::Disconnect), 5u);
  const auto disconnects = TimesOf(Protocal::Disconnect);
  const auto giveUp = TimesOf(Protocal::MaxReconnCountReached);
  EXPECT_NEAR(giveUp[0] - disconnects.back(), kStep, kStep / 2);
  EXPECT_EQ(Count(Protocal::LostConnect), 0u);
  EXPECT_FALSE(manager->lostConnect());
  FixedSteps(1500);  // 30 s: nothing retries
  EXPECT_EQ(Count(Protocal::BeginReconnect), 4u);
  EXPECT_EQ(Count(Protocal::MaxReconnCountReached), 1u);
}

TEST_F(NetworkManagerTest, InGameAHeartbeatTimeOutClosesAndReconnects) {
  auto clock = std::make_shared<engine::ManualClock>();
  engine::MonotonicClock::SetShared(clock);
  WebSocketTestServer server;
  Connect(server);
  NetworkManager::inGame = true;
  manager->StartHeartBeat();
  ASSERT_TRUE(clock->Settle());
  for (int i = 0; i < 9; ++i) {
    clock->Advance(5000s);
    ASSERT_TRUE(clock->Settle());
  }
  ASSERT_EQ(NetworkManager::QueuedEvents(), 1u);
  engine::LogCapture log;
  FixedStep();
  EXPECT_EQ(Codes(), std::vector<int>{Protocal::HeartBeatTimeout});
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "local client check heartbeat timeout!"));
  EXPECT_TRUE(manager->SocketClient().isHeartBeatStopped());
  EXPECT_TRUE(manager->lostConnect());
  EXPECT_TRUE(server.WaitForClientClose(0));
  ASSERT_TRUE(StepUntilDelivered(Protocal::Reconnected, 200));
  EXPECT_EQ(server.Connections(), 2u);
}

TEST_F(NetworkManagerTest, InTheBackgroundALossIsReportedButNotReconnected) {
  NetworkManager::inGame = true;
  engine::Engine::Get().SetPaused(true);
  EXPECT_TRUE(manager->inBackground());
  NetworkManager::AddEvent(Protocal::Disconnect, std::make_shared<ByteBuffer>());
  NetworkManager::AddEvent(Protocal::Message, std::make_shared<ByteBuffer>());
  FixedSteps(100);
  EXPECT_EQ(Codes(), std::vector<int>{Protocal::Disconnect});
  EXPECT_FALSE(manager->lostConnect());
}

// ---- threads ----

// The silence check raises from its timer thread while the fixed step drains and script handlers restart and
// stop the heartbeat under the queue lock. Run under ThreadSanitizer this shows the two locks' use is sound;
// anywhere it must simply finish.
TEST_F(NetworkManagerTest, TheSilenceCheckAndTheDrainRunConcurrently) {
  auto clock = std::make_shared<engine::ManualClock>();
  engine::MonotonicClock::SetShared(clock);
  int timeouts = 0;
  onSocket = [&](int code) {
    // Each restart makes a timer thread, and one step drains every timeout the restarted checks raise
    // meanwhile: past the count the loop waits for, the last check runs on alone.
    if (code != Protocal::HeartBeatTimeout || timeouts >= 40) return;
    if (++timeouts % 2) {
      manager->StartHeartBeat();  // a second start: stops the running check first
    } else {
      manager->SocketClient().StopHeartBeat();
      manager->SocketClient().StartHeartBeat();
    }
  };
  manager->StartHeartBeat();
  std::atomic<bool> done{false};
  std::thread advancer([&] {
    while (!done) {
      clock->Advance(50000s);
      std::this_thread::yield();
    }
  });
  // Bounded by time, not by a count of steps: on a loaded machine the timer thread may lag behind the drain.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (timeouts < 40 && std::chrono::steady_clock::now() < deadline) {
    engine::Engine::Get().Step(kStep);
    std::this_thread::yield();
  }
  done = true;
  advancer.join();
  EXPECT_GT(timeouts, 0);
  manager->SocketClient().StopHeartBeat();
}

// ---- pause and resume ----

TEST_F(NetworkManagerTest, PauseAndResumeTellTheScriptsTheSdkStatus) {
  std::vector<std::pair<bool, int>> calls;
  manager->AddGamePauseEvent([&](bool paused, int status) { calls.emplace_back(paused, status); });
  manager->SocketClient().StartHeartBeat();
  SDKInterface::status = static_cast<int>(SDKStatus::OrderAndPay);
  engine::Engine::Get().SetPaused(true);
  EXPECT_TRUE(manager->SocketClient().isHeartBeatStopped());
  EXPECT_TRUE(manager->inBackground());
  engine::Engine::Get().SetPaused(false);
  EXPECT_FALSE(manager->SocketClient().isHeartBeatStopped());
  EXPECT_FALSE(manager->inBackground());
  EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{true, 3}, {false, 3}}));
  EXPECT_EQ(SDKInterface::status, 0);
  manager->RemoveGamePauseEvent();
  engine::Engine::Get().SetPaused(true);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace Brimwick
