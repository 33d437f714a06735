#include "engine/net/websocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "support/websocket_test_server.h"

namespace engine::net {
namespace {

using Bytes = std::vector<std::uint8_t>;
using zr5::test::WebSocketTestServer;

// What one socket's handlers saw, in order.
struct Seen {
  int opens = 0;
  std::vector<Bytes> messages;
  std::vector<std::pair<WebSocketCloseStatus, std::string>> closes;
  std::vector<std::string> errors;

  int Terminals() const { return static_cast<int>(closes.size() + errors.size()); }
};

void Watch(WebSocket& socket, Seen& seen) {
  socket.onOpen = [&] { ++seen.opens; };
  socket.onMessage = [&](std::span<const std::uint8_t> m) { seen.messages.emplace_back(m.begin(), m.end()); };
  socket.onClose = [&](WebSocketCloseStatus s, const std::string& r) { seen.closes.emplace_back(s, r); };
  socket.onError = [&](const std::string& e) { seen.errors.push_back(e); };
}

// Dispatches as the frame would until `done` holds; bounded by real time because the other side is real I/O.
template <typename P>
bool PumpUntil(P done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  WebSocket::DispatchEvents();
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    WebSocket::WaitForEvents(std::chrono::milliseconds(50));
    WebSocket::DispatchEvents();
  }
  return true;
}

class WebSocketTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
};

TEST_F(WebSocketTest, ExchangesBinaryMessagesAndClosesWithTheHandshake) {
  WebSocketTestServer server;
  WebSocket socket(server.Url());
  Seen seen;
  Watch(socket, seen);
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Connecting);
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return seen.opens == 1; }));
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Open);

  const Bytes request = {0x00, 0x01, 0xFF, 0x7F, 0x80};
  ASSERT_TRUE(socket.Send(request));
  ASSERT_TRUE(server.WaitForMessages(0, 1));
  EXPECT_EQ(server.Received(0).at(0), request);

  server.Send(0, {1, 2, 3});
  server.Send(0, {4});
  ASSERT_TRUE(PumpUntil([&] { return seen.messages.size() == 2; }));
  EXPECT_EQ(seen.messages[0], (Bytes{1, 2, 3}));
  EXPECT_EQ(seen.messages[1], (Bytes{4}));

  socket.Close();
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Closing);
  ASSERT_TRUE(server.WaitForClientClose(0));
  EXPECT_EQ(server.ClientCloseCode(0), 1000);
  ASSERT_TRUE(PumpUntil([&] { return seen.Terminals() == 1; }));
  ASSERT_EQ(seen.closes.size(), 1u);
  EXPECT_EQ(seen.closes[0].first, WebSocketCloseStatus::Normal);
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Closed);
  EXPECT_FALSE(socket.Send({1}));
}

TEST_F(WebSocketTest, EveryWayAConnectionEndsGivesExactlyOneTerminalEvent) {
  struct Case {
    const char* name;
    std::function<void(WebSocketTestServer&)> end;
    bool closeEvent;
    WebSocketCloseStatus status;
  };
  const Case cases[] = {
      {"server close", [](WebSocketTestServer& s) { s.Close(0, 1001); }, true, WebSocketCloseStatus::Away},
      {"server drop", [](WebSocketTestServer& s) { s.Drop(0); }, false, {}},
      {"server stop", [](WebSocketTestServer& s) { s.Stop(); }, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebSocketTestServer server;
    WebSocket socket(server.Url());
    Seen seen;
    Watch(socket, seen);
    socket.Connect();
    ASSERT_TRUE(PumpUntil([&] { return seen.opens == 1; }));
    c.end(server);
    ASSERT_TRUE(PumpUntil([&] { return seen.Terminals() > 0; }));
    // Nothing more arrives after the first terminal event.
    WebSocket::WaitForEvents(std::chrono::milliseconds(100));
    WebSocket::DispatchEvents();
    EXPECT_EQ(seen.Terminals(), 1);
    EXPECT_EQ(seen.closes.size(), c.closeEvent ? 1u : 0u);
    if (c.closeEvent) {
      EXPECT_EQ(seen.closes[0].first, c.status);
    }
    EXPECT_EQ(socket.ReadyState(), WebSocketState::Closed);
  }
}

TEST_F(WebSocketTest, ARefusedConnectionIsAnErrorEvent) {
  WebSocket socket("ws://127.0.0.1:" + std::to_string(zr5::test::RefusingPort()) + "/");
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return seen.Terminals() == 1; }));
  EXPECT_EQ(seen.opens, 0);
  ASSERT_EQ(seen.errors.size(), 1u);
  EXPECT_NE(seen.errors[0].find("refused"), std::string::npos) << seen.errors[0];
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Closed);
}

TEST_F(WebSocketTest, AMessageAboveTheLimitEndsTheConnection) {
  WebSocketTestServer server;
  WebSocketOptions options;
  options.maxMessageSize = 64;
  WebSocket socket(server.Url(), options);
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return seen.opens == 1; }));
  server.Send(0, Bytes(64, 7));
  server.Send(0, Bytes(65, 7));
  ASSERT_TRUE(PumpUntil([&] { return seen.Terminals() == 1; }));
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].size(), 64u);
  EXPECT_EQ(seen.errors.size(), 1u);
  EXPECT_TRUE(server.WaitForEnd(0));
}

TEST_F(WebSocketTest, ClosingWhileConnectingAbortsWithoutEvents) {
  WebSocketTestServer::Options stall;
  stall.handshake = false;
  WebSocketTestServer server(stall);
  WebSocket socket(server.Url());
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  ASSERT_TRUE(server.WaitForConnections(1));
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Connecting);
  EXPECT_FALSE(socket.Send({1}));
  socket.Close();
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Closed);
  WebSocket::WaitForEvents(std::chrono::milliseconds(100));
  WebSocket::DispatchEvents();
  EXPECT_EQ(seen.opens + seen.Terminals(), 0);
}

TEST_F(WebSocketTest, AHandshakeThatNeverCompletesTimesOut) {
  WebSocketTestServer::Options stall;
  stall.handshake = false;
  WebSocketTestServer server(stall);
  WebSocketOptions options;
  options.connectTimeout = std::chrono::milliseconds(100);
  WebSocket socket(server.Url(), options);
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  ASSERT_TRUE(PumpUntil([&] { return seen.Terminals() == 1; }));
  ASSERT_EQ(seen.errors.size(), 1u);
  EXPECT_EQ(seen.errors[0], "connect timed out");
}

TEST_F(WebSocketTest, AHandlerMayDestroyItsSocket) {
  WebSocketTestServer server;
  auto socket = std::make_unique<WebSocket>(server.Url());
  int messages = 0;
  socket->onOpen = [&] {};
  socket->onMessage = [&](std::span<const std::uint8_t>) {
    ++messages;
    socket.reset();
  };
  socket->Connect();
  ASSERT_TRUE(
      PumpUntil([&] { return server.Connections() == 1 && socket->ReadyState() == WebSocketState::Open; }));
  server.SendMany(0, {9}, 3);
  ASSERT_TRUE(PumpUntil([&] { return messages > 0; }));
  WebSocket::WaitForEvents(std::chrono::milliseconds(100));
  WebSocket::DispatchEvents();
  EXPECT_EQ(messages, 1);
  // The dropped socket still closes politely.
  EXPECT_TRUE(server.WaitForClientClose(0));
}

TEST_F(WebSocketTest, TheFrameDispatchesEvents) {
  WebSocketTestServer server;
  WebSocket socket(server.Url());
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (seen.opens == 0 && std::chrono::steady_clock::now() < end) {
    WebSocket::WaitForEvents(std::chrono::milliseconds(50));
    Engine::Get().Step(0);
  }
  EXPECT_EQ(seen.opens, 1);
}

TEST_F(WebSocketTest, RefusesUrlsThatAreNotWebSocketUrls) {
  for (const char* bad :
       {"http://127.0.0.1:1/", "ws://evil.com@127.0.0.1:1/", "ws://127.0.0.1:0/", "ftp://x"})
    EXPECT_THROW(WebSocket{bad}, ArgumentError) << bad;
}

// ---- wss ----

TEST_F(WebSocketTest, SecureConnectionsTrustTheGivenAuthorityAndCheckTheHostName) {
  WebSocketTestServer::Options tls;
  tls.tls = true;
  tls.subjectAltNames = "DNS:localhost,IP:127.0.0.1";
  WebSocketTestServer server(tls);
  struct Case {
    const char* name;
    std::string host;
    bool trust;
    bool opens;
  };
  const Case cases[] = {
      {"trusted, name matches", "localhost", true, true},
      {"trusted, address matches", "127.0.0.1", true, true},
      {"not trusted", "localhost", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebSocketOptions options;
    if (c.trust) options.extraTrustPem = server.CaPem();
    WebSocket socket(server.Url(c.host), options);
    Seen seen;
    Watch(socket, seen);
    socket.Connect();
    ASSERT_TRUE(PumpUntil([&] { return seen.opens + seen.Terminals() > 0; }));
    EXPECT_EQ(seen.opens, c.opens ? 1 : 0);
    if (!c.opens) {
      ASSERT_EQ(seen.errors.size(), 1u);
      EXPECT_NE(seen.errors[0].find("certificate verify failed"), std::string::npos) << seen.errors[0];
    } else {
      ASSERT_TRUE(socket.Send({5, 6}));
      server.Send(server.Connections() - 1, {7});
      ASSERT_TRUE(PumpUntil([&] { return seen.messages.size() == 1; }));
      EXPECT_EQ(seen.messages[0], (Bytes{7}));
    }
  }
}

TEST_F(WebSocketTest, SecureConnectionsRefuseACertificateForAnotherHost) {
  WebSocketTestServer::Options tls;
  tls.tls = true;
  tls.subjectAltNames = "DNS:other.example";
  WebSocketTestServer server(tls);
  WebSocketOptions options;
  options.extraTrustPem = server.CaPem();
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    WebSocket socket(server.Url(host), options);
    Seen seen;
    Watch(socket, seen);
    socket.Connect();
    ASSERT_TRUE(PumpUntil([&] { return seen.opens + seen.Terminals() > 0; }));
    EXPECT_EQ(seen.opens, 0);
    EXPECT_EQ(seen.errors.size(), 1u);
  }
}

TEST_F(WebSocketTest, UnreadableExtraTrustIsAnArgumentError) {
  WebSocketOptions options;
  options.extraTrustPem = "not a certificate";
  EXPECT_THROW(WebSocket("wss://localhost:1/", options), ArgumentError);
}

}  // namespace
}  // namespace engine::net
