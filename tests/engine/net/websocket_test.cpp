/*
 * Runs client sockets against a scripted server and checks what their handlers see, from
 * connecting to the terminal event. Watch ties a socket's handlers to a Seen record, and the tests
 * wait with PumpSockets until that record or the socket reaches the expected state. Where timing
 * matters they call WaitForEvents and DispatchEvents themselves, which separates an event's
 * arrival on the network thread from its delivery on the main thread. Most absence checks wait a
 * further 100 ms and dispatch once more, so that a late event would still be counted.
 */
#include "engine/net/websocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/error.h"
#include "support/pump_sockets.h"
#include "support/websocket_test_server.h"

namespace engine::net {
namespace {

using Bytes = std::vector<std::uint8_t>;
using zr5::test::PumpSockets;
using zr5::test::WebSocketTestServer;

// What one socket's handlers saw, in order.
struct Seen {
  // A count and not a flag, so a second open event would show as 2.
  int opens = 0;
  std::vector<Bytes> messages;
  std::vector<std::pair<WebSocketCloseStatus, std::string>> closes;
  std::vector<std::string> errors;

  // A connection ends either with a close event or with an error event. The sum lets a test wait
  // for an end of either kind, and a value of 2 reveals a socket that reported both.
  int Terminals() const { return static_cast<int>(closes.size() + errors.size()); }
};

// The handlers refer to the caller's Seen, so it must outlive the last dispatch that can reach
// this socket. A test that needs its own onMessage assigns it after this call, which replaces the
// one set here.
void Watch(WebSocket& socket, Seen& seen) {
  socket.onOpen = [&] { ++seen.opens; };
  // Only the bytes are taken. The hold stays in the message, unlike in the tests that store it to
  // keep the reading stopped.
  socket.onMessage = [&](WebSocketMessage& m) { seen.messages.push_back(std::move(m.bytes)); };
  socket.onClose = [&](WebSocketCloseStatus s, const std::string& r) { seen.closes.emplace_back(s, r); };
  socket.onError = [&](const std::string& e) { seen.errors.push_back(e); };
}

class WebSocketTest : public ::testing::Test {
 protected:
  // Runs after the test body, whose local sockets and servers are destroyed by then.
  void TearDown() override { Engine::Reset(); }
};

TEST_F(WebSocketTest, ExchangesBinaryMessagesAndClosesWithTheHandshake) {
  WebSocketTestServer server;
  WebSocket socket(server.Url());
  Seen seen;
  Watch(socket, seen);
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Connecting);
  socket.Connect();
  ASSERT_TRUE(PumpSockets([&] { return seen.opens == 1; }));
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Open);

  // Bytes that text handling would damage: 0x00 ends a C string and 0xFF never occurs in valid
  // UTF-8.
  const Bytes request = {0x00, 0x01, 0xFF, 0x7F, 0x80};
  ASSERT_TRUE(socket.Send(request));
  // The 0 is the index of the connection on the server, the 1 the number of messages to wait for.
  ASSERT_TRUE(server.WaitForMessages(0, 1));
  EXPECT_EQ(server.Received(0).at(0), request);

  // Two sends of different lengths must arrive as two messages, 3 bytes and then 1, and not as one
  // run of 4.
  server.Send(0, {1, 2, 3});
  server.Send(0, {4});
  ASSERT_TRUE(PumpSockets([&] { return seen.messages.size() == 2; }));
  EXPECT_EQ(seen.messages[0], (Bytes{1, 2, 3}));
  EXPECT_EQ(seen.messages[1], (Bytes{4}));

  socket.Close();
  // Nothing is dispatched between Close and this check, so the state must change within the call
  // itself. Closed follows only with the close event.
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Closing);
  ASSERT_TRUE(server.WaitForClientClose(0));
  EXPECT_EQ(server.ClientCloseCode(0), 1000);
  ASSERT_TRUE(PumpSockets([&] { return seen.Terminals() == 1; }));
  ASSERT_EQ(seen.closes.size(), 1u);
  EXPECT_EQ(seen.closes[0].first, WebSocketCloseStatus::Normal);
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Closed);
  EXPECT_FALSE(socket.Send({1}));
}

// A message still being written when the socket closes is written whole, then the closing handshake runs.
TEST_F(WebSocketTest, AMessageBeingWrittenWhenTheSocketClosesIsWrittenWhole) {
  WebSocketTestServer server;
  WebSocket socket(server.Url());
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  ASSERT_TRUE(PumpSockets([&] { return seen.opens == 1; }));
  // At 8,388,608 bytes the message is very unlikely to fit into the socket buffers at once, so
  // Close should find it partly written.
  Bytes large(8u * 1024 * 1024);
  // i * 7 repeats every 256 bytes, and i / 4096 shifts the pattern by one in each 4096-byte block:
  // byte 0 is 0 and byte 4096 is 1. A lost or swapped block therefore shows, which a plain
  // repeating pattern would hide.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  ASSERT_TRUE(socket.Send(large));
  ASSERT_TRUE(socket.Send({1, 2, 3}));  // waits behind it, and is dropped by the close
  socket.Close();
  ASSERT_TRUE(server.WaitForClientClose(0, std::chrono::seconds(10)));
  // Exactly one message also proves that the queued three bytes were never sent.
  ASSERT_EQ(server.Received(0).size(), 1u);
  // Compared inside EXPECT_TRUE, so a mismatch does not print the contents of the two vectors.
  EXPECT_TRUE(server.Received(0)[0] == large);
  ASSERT_TRUE(PumpSockets([&] { return seen.Terminals() == 1; }));
  EXPECT_EQ(seen.closes.size(), 1u);
}

TEST_F(WebSocketTest, EveryWayAConnectionEndsGivesExactlyOneTerminalEvent) {
  struct Case {
    const char* name;
    std::function<void(WebSocketTestServer&)> end;
    bool closeEvent;
    // Read only when closeEvent is true. The cases that end in an error leave it
    // value-initialised.
    WebSocketCloseStatus status;
  };
  const Case cases[] = {
      {"server close", [](WebSocketTestServer& s) { s.Close(0, 1001); }, true, WebSocketCloseStatus::Away},
      {"server drop", [](WebSocketTestServer& s) { s.Drop(0); }, false, {}},
      {"server stop", [](WebSocketTestServer& s) { s.Stop(); }, false, {}},
  };
  // Each case gets its own server, so its connection has index 0 every time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebSocketTestServer server;
    WebSocket socket(server.Url());
    Seen seen;
    Watch(socket, seen);
    socket.Connect();
    ASSERT_TRUE(PumpSockets([&] { return seen.opens == 1; }));
    c.end(server);
    // Waits for more than 0 and not for exactly 1: two terminal events in one dispatch then fail
    // at the count below instead of running into the time limit.
    ASSERT_TRUE(PumpSockets([&] { return seen.Terminals() > 0; }));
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

// The network thread may have the connection open while its open event still waits for the frame's
// dispatch: until the handler has seen it, the socket is not open for anyone on the main thread.
TEST_F(WebSocketTest, TheReadyStateIsTheOneTheHandlersHaveSeen) {
  WebSocketTestServer server;
  WebSocket socket(server.Url());
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  // WaitForEvents leaves the event in the queue, whereas PumpSockets would dispatch it and the
  // state in between could not be seen.
  ASSERT_TRUE(WebSocket::WaitForEvents(std::chrono::seconds(5)));  // open on the network thread
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Connecting);
  EXPECT_FALSE(socket.Send({1}));
  WebSocket::DispatchEvents();
  EXPECT_EQ(seen.opens, 1);
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Open);

  // Closed before the open event was seen: no event at all, and the server sees a polite close.
  WebSocket second(server.Url());
  Seen secondSeen;
  Watch(second, secondSeen);
  second.Connect();
  // The count covers the whole server, so 2 means the first socket's connection and this one,
  // which has index 1 below.
  ASSERT_TRUE(server.WaitForConnections(2));
  ASSERT_TRUE(WebSocket::WaitForEvents(std::chrono::seconds(5)));
  // Goes straight to Closed, without passing through Closing as an opened socket does, because no
  // handler has seen this one open.
  second.Close();
  EXPECT_EQ(second.ReadyState(), WebSocketState::Closed);
  EXPECT_TRUE(server.WaitForEnd(1));
  WebSocket::WaitForEvents(std::chrono::milliseconds(100));
  WebSocket::DispatchEvents();
  EXPECT_EQ(secondSeen.opens + secondSeen.Terminals(), 0);
}

// A server that sends a close frame, or breaks the protocol, and then keeps its TCP connection open: the
// closing handshake gets the connect time-out, then the socket is dropped and one terminal event follows.
TEST_F(WebSocketTest, APeerThatKeepsTcpOpenAfterTheCloseIsDroppedAfterTheCloseLimit) {
  struct Case {
    const char* name;
    // Sent as it stands through SendRaw. The first two cases must give a close event, the last
    // two, which break the protocol, an error event.
    Bytes raw;
    bool closeEvent;
    WebSocketCloseStatus status;
    std::string reason;
  };
  const Case cases[] = {
      {"close frame", {0x88, 0x02, 0x03, 0xE8}, true, WebSocketCloseStatus::Normal, ""},
      {"close frame with a reason",
       {0x88, 0x05, 0x03, 0xE9, 'b', 'y', 'e'},
       true,
       WebSocketCloseStatus::Away,
       "bye"},
      {"reserved opcode", {0x83, 0x00}, false, {}, ""},
      {"masked frame from the server", {0x82, 0x81, 1, 2, 3, 4, 0x00}, false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebSocketTestServer::Options silent;
    silent.speaksAfterHandshake = false;
    WebSocketTestServer server(silent);
    WebSocketOptions options;
    // This limit bounds the closing handshake as well as the connecting. A short one keeps each
    // case quick, but the opening handshake has to fit into it too.
    options.connectTimeout = std::chrono::milliseconds(200);
    WebSocket socket(server.Url(), options);
    Seen seen;
    Watch(socket, seen);
    socket.Connect();
    ASSERT_TRUE(PumpSockets([&] { return seen.opens == 1; }));
    server.SendRaw(0, c.raw);
    ASSERT_TRUE(PumpSockets([&] { return seen.Terminals() > 0; }));
    EXPECT_TRUE(server.WaitForEnd(0));  // the client ended TCP: the server never did
    WebSocket::WaitForEvents(std::chrono::milliseconds(100));
    WebSocket::DispatchEvents();
    EXPECT_EQ(seen.Terminals(), 1);
    // Has to be an ASSERT, since the checks below index closes[0].
    ASSERT_EQ(seen.closes.size(), c.closeEvent ? 1u : 0u);
    if (c.closeEvent) {
      EXPECT_EQ(seen.closes[0].first, c.status);
      EXPECT_EQ(seen.closes[0].second, c.reason);
    }
    EXPECT_EQ(socket.ReadyState(), WebSocketState::Closed);
    EXPECT_FALSE(socket.Send({1}));
  }
}

// Messages count against the socket's limit until their handler lets them go: at the limit the network
// thread stops reading, the server's sending stalls in TCP, and once the bytes are released every message
// still arrives, in order.
TEST_F(WebSocketTest, HeldMessagesStopTheReadingUntilTheyAreReleased) {
  constexpr std::size_t kLimit = 64 * 1024;
  constexpr std::size_t kSize = 1000;
  constexpr std::size_t kCount = 20000;  // 20 MB: far beyond the limit and the kernel's buffers
  WebSocketTestServer server;
  WebSocketOptions options;
  options.maxHeldBytes = kLimit;
  WebSocket socket(server.Url(), options);
  // Moving a hold in here keeps its message counted against the limit after the handler has
  // returned.
  std::vector<WebSocketHold> kept;
  std::size_t received = 0;
  bool inOrder = true;
  bool keep = true;
  socket.onMessage = [&](WebSocketMessage& m) {
    // Rebuilds the index from its two low bytes, lowest first: message 300 carries 0x2C and 0x01,
    // which gives 44 + 256. With 20000 messages the index stays below 65536, so it does not wrap.
    const std::size_t index = static_cast<std::size_t>(m.bytes[0]) | static_cast<std::size_t>(m.bytes[1])
                                                                         << 8;
    inOrder = inOrder && m.bytes.size() == kSize && index == received % 65536;
    ++received;
    if (keep) kept.push_back(std::move(m.hold));
  };
  bool open = false;
  socket.onOpen = [&] { open = true; };
  socket.Connect();
  ASSERT_TRUE(PumpSockets([&] { return open; }));
  for (std::size_t i = 0; i < kCount; ++i) {
    Bytes message(kSize, 0x5A);
    message[0] = static_cast<std::uint8_t>(i & 0xFF);
    message[1] = static_cast<std::uint8_t>((i >> 8) & 0xFF);
    server.Send(0, std::move(message));
  }
  ASSERT_TRUE(PumpSockets([&] { return socket.ReadingHeld(); }));
  // Delivers what was queued before the reading stopped. Otherwise HeldBytes could include
  // messages the handler has not counted yet, and the exact comparison with received below would
  // fail.
  WebSocket::DispatchEvents();
  // Each message is charged a fixed event cost on top of its payload, so even tiny messages use up
  // the limit.
  const std::size_t cost = kSize + WebSocketHold::kEventCost;
  EXPECT_GE(socket.HeldBytes(), kLimit);
  // The reading stops once the limit is reached, so only the last message may cross it: the total
  // is at least 65536 and less than 65536 plus one message's cost.
  EXPECT_LT(socket.HeldBytes(), kLimit + cost);
  EXPECT_EQ(received, kept.size());
  EXPECT_EQ(socket.HeldBytes(), received * cost);
  // Stopped: nothing more arrives while the bytes are held.
  WebSocket::WaitForEvents(std::chrono::milliseconds(100));
  WebSocket::DispatchEvents();
  EXPECT_EQ(received, kept.size());
  EXPECT_TRUE(socket.ReadingHeld());

  // Released: the reading goes on (and may well stop again at the limit before all is in).
  keep = false;
  kept.clear();
  // Nearly all of the 20 MB is still to come at this point, hence the longer time limit.
  ASSERT_TRUE(PumpSockets([&] { return received == kCount; }, std::chrono::seconds(30)));
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(socket.HeldBytes(), 0u);
}

// Closing while the reading waits for room still ends with the close event of the closing handshake.
TEST_F(WebSocketTest, ClosingWhileTheReadingWaitsEndsWithTheCloseEvent) {
  WebSocketTestServer server;
  WebSocketOptions options;
  // Five payloads of 1000 bytes already pass 4096, so the reading stops early in the 50 messages
  // sent below.
  options.maxHeldBytes = 4096;
  WebSocket socket(server.Url(), options);
  Seen seen;
  Watch(socket, seen);
  std::vector<WebSocketHold> kept;
  // Replaces the handler set by Watch. The bytes are copied for the record, and the hold is stored
  // so that room never becomes free.
  socket.onMessage = [&](WebSocketMessage& m) {
    seen.messages.push_back(m.bytes);
    kept.push_back(std::move(m.hold));
  };
  socket.Connect();
  ASSERT_TRUE(PumpSockets([&] { return seen.opens == 1; }));
  server.SendMany(0, Bytes(1000, 1), 50);
  ASSERT_TRUE(PumpSockets([&] { return socket.ReadingHeld(); }));
  // kept still has its holds, so no release can restart the reading: the closing has to get
  // through without one.
  socket.Close();
  ASSERT_TRUE(PumpSockets([&] { return seen.Terminals() == 1; }));
  ASSERT_EQ(seen.closes.size(), 1u);
  EXPECT_EQ(seen.closes[0].first, WebSocketCloseStatus::Normal);
  EXPECT_TRUE(server.WaitForClientClose(0));
  // The close must not wait until all 50 messages have been delivered.
  EXPECT_LT(seen.messages.size(), 50u);
}

TEST_F(WebSocketTest, ARefusedConnectionIsAnErrorEvent) {
  WebSocket socket("ws://127.0.0.1:" + std::to_string(zr5::test::RefusingPort()) + "/");
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  ASSERT_TRUE(PumpSockets([&] { return seen.Terminals() == 1; }));
  EXPECT_EQ(seen.opens, 0);
  ASSERT_EQ(seen.errors.size(), 1u);
  EXPECT_NE(seen.errors[0].find("refused"), std::string::npos) << seen.errors[0];
  EXPECT_EQ(socket.ReadyState(), WebSocketState::Closed);
}

TEST_F(WebSocketTest, AMessageAboveTheLimitEndsTheConnection) {
  WebSocketTestServer server;
  WebSocketOptions options;
  // The limit is inclusive: the message of 64 bytes is delivered, the one of 65 ends the
  // connection with an error.
  options.maxMessageSize = 64;
  WebSocket socket(server.Url(), options);
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  ASSERT_TRUE(PumpSockets([&] { return seen.opens == 1; }));
  server.Send(0, Bytes(64, 7));
  server.Send(0, Bytes(65, 7));
  ASSERT_TRUE(PumpSockets([&] { return seen.Terminals() == 1; }));
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].size(), 64u);
  EXPECT_EQ(seen.errors.size(), 1u);
  EXPECT_TRUE(server.WaitForEnd(0));
}

TEST_F(WebSocketTest, ClosingWhileConnectingAbortsWithoutEvents) {
  WebSocketTestServer::Options stall;
  // The server takes the TCP connection but never answers the handshake, which leaves the socket
  // in Connecting.
  stall.handshake = false;
  WebSocketTestServer server(stall);
  WebSocket socket(server.Url());
  Seen seen;
  Watch(socket, seen);
  socket.Connect();
  // Waits until the server has the connection, so that Close interrupts a handshake under way and
  // not one that has yet to begin.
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
  ASSERT_TRUE(PumpSockets([&] { return seen.Terminals() == 1; }));
  ASSERT_EQ(seen.errors.size(), 1u);
  // The full text is compared, so changing the wording breaks this test.
  EXPECT_EQ(seen.errors[0], "connect timed out");
}

TEST_F(WebSocketTest, AHandlerMayDestroyItsSocket) {
  WebSocketTestServer server;
  auto socket = std::make_unique<WebSocket>(server.Url());
  int messages = 0;
  socket->onOpen = [&] {};
  socket->onMessage = [&](WebSocketMessage&) {
    // Counted before the reset, because the reset may destroy this very closure and its captures
    // must not be used afterwards.
    ++messages;
    socket.reset();
  };
  socket->Connect();
  ASSERT_TRUE(
      PumpSockets([&] { return server.Connections() == 1 && socket->ReadyState() == WebSocketState::Open; }));
  // Three messages, so that others may already be queued when the first handler destroys the
  // socket. None of them may reach a handler.
  server.SendMany(0, {9}, 3);
  ASSERT_TRUE(PumpSockets([&] { return messages > 0; }));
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
  // Uses neither PumpSockets nor DispatchEvents, since either would deliver the event itself and
  // hide a Step that does not. The deadline turns a missing dispatch into a failed check instead
  // of an endless loop.
  while (seen.opens == 0 && std::chrono::steady_clock::now() < end) {
    WebSocket::WaitForEvents(std::chrono::milliseconds(50));
    Engine::Get().Step(0);
  }
  EXPECT_EQ(seen.opens, 1);
}

TEST_F(WebSocketTest, RefusesUrlsThatAreNotWebSocketUrls) {
  // Wrong schemes, user information before the host, and port 0. The constructor itself must
  // throw, so no connection is tried.
  for (const char* bad :
       {"http://127.0.0.1:1/", "ws://evil.com@127.0.0.1:1/", "ws://127.0.0.1:0/", "ftp://x"})
    EXPECT_THROW(WebSocket{bad}, ArgumentError) << bad;
}

// ---- wss ----

TEST_F(WebSocketTest, SecureConnectionsTrustTheGivenAuthorityAndCheckTheHostName) {
  WebSocketTestServer::Options tls;
  tls.tls = true;
  // The address needs an entry of its own: a certificate is matched against IP entries for an
  // address and DNS entries for a name.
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
    // Without this the socket has only its default trust, which does not include the test server's
    // authority.
    if (c.trust) options.extraTrustPem = server.CaPem();
    WebSocket socket(server.Url(c.host), options);
    Seen seen;
    Watch(socket, seen);
    socket.Connect();
    // Either outcome ends the wait, so a case that goes wrong fails at the checks below without
    // using up the time limit.
    ASSERT_TRUE(PumpSockets([&] { return seen.opens + seen.Terminals() > 0; }));
    EXPECT_EQ(seen.opens, c.opens ? 1 : 0);
    if (!c.opens) {
      ASSERT_EQ(seen.errors.size(), 1u);
      EXPECT_NE(seen.errors[0].find("certificate verify failed"), std::string::npos) << seen.errors[0];
    } else {
      ASSERT_TRUE(socket.Send({5, 6}));
      // The cases share one server, so the newest connection is the last: index 0 in the first
      // case and 1 in the second.
      server.Send(server.Connections() - 1, {7});
      ASSERT_TRUE(PumpSockets([&] { return seen.messages.size() == 1; }));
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
  // The authority is trusted here, which leaves the host name as the only reason to refuse.
  options.extraTrustPem = server.CaPem();
  for (const char* host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    WebSocket socket(server.Url(host), options);
    Seen seen;
    Watch(socket, seen);
    socket.Connect();
    ASSERT_TRUE(PumpSockets([&] { return seen.opens + seen.Terminals() > 0; }));
    EXPECT_EQ(seen.opens, 0);
    EXPECT_EQ(seen.errors.size(), 1u);
  }
}

TEST_F(WebSocketTest, UnreadableExtraTrustIsAnArgumentError) {
  WebSocketOptions options;
  options.extraTrustPem = "not a certificate";
  // Thrown while constructing, so nothing has to listen on that port.
  EXPECT_THROW(WebSocket("wss://localhost:1/", options), ArgumentError);
}

}  // namespace
}  // namespace engine::net
