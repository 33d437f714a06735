/*
 * Runs WebSocketClient against a local test server and checks how bytes become frames, which event
 * codes the connection raises, and how it ends. A frame is a four-byte body length, a two-byte id,
 * both little-endian, and the body; the length counts the body alone. The network thread only
 * queues socket events: PumpSockets dispatches them on the test's thread until a condition holds,
 * and the recorder collects the codes and buffers the client raises. Most tests call Open, let the
 * server send or close, pump, then compare. PumpBriefly gives an unwanted extra event time to show
 * up.
 */
#include "network/websocket_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "network/connect_observer.h"
#include "network/protocal.h"
#include "network/socket_settings.h"
#include "support/network_events.h"
#include "support/websocket_test_server.h"

namespace Quillmore::Network {
namespace {

using Brimwick::ByteBuffer;
using Brimwick::Protocal;
using zr5::test::Bytes;
using zr5::test::EventRecorder;
using zr5::test::Frame;
using zr5::test::Header;
using zr5::test::Join;
using zr5::test::PumpBriefly;
using zr5::test::PumpSockets;
using zr5::test::WebSocketTestServer;

class WebSocketClientTest : public ::testing::Test {
 protected:
  // The flag is static, so a value left by another test would change which events a connection
  // raises.
  void SetUp() override { ConnectObserver::inReconnect = false; }
  void TearDown() override {
    ConnectObserver::inReconnect = false;
    // Destroys the client while the engine still stands; as a member it would otherwise live past
    // Engine::Reset.
    client.reset();
    engine::Engine::Reset();
    // The settings are static as well. Tests that lower them rely on these lines to put them back.
    SocketSettings::maxBodyLength = 16 * 1024 * 1024;
    SocketSettings::connectTimeout = std::chrono::milliseconds(10000);
  }

  // Connects to `server` and waits for 101; the recorder is cleared afterwards.
  void Open(WebSocketTestServer& server) {
    client->ConnectServer("127.0.0.1", server.Port());
    // A failed ASSERT leaves only Open; the calling test goes on.
    ASSERT_TRUE(PumpSockets([&] { return recorder.Count(Protocal::Connect) == 1; }));
    // The client's open event and the server's own count are reached independently, so both are
    // waited for before a test uses connection 0.
    ASSERT_TRUE(server.WaitForConnections(1));
    recorder.Clear();
  }

  // Returns the buffers themselves, shared with the recorder. Reading moves a buffer's position,
  // so a second Messages()[0] goes on where the first stopped: tests read the id, then the body.
  std::vector<std::shared_ptr<ByteBuffer>> Messages() const {
    std::vector<std::shared_ptr<ByteBuffer>> out;
    for (auto& [code, buffer] : recorder.Events())
      if (code == Protocal::Message) out.push_back(buffer);
    return out;
  }

  EventRecorder recorder;
  std::unique_ptr<WebSocketClient> client = std::make_unique<WebSocketClient>();
};

TEST_F(WebSocketClientTest, TwoFramesInOneMessageAreTwoMessageEventsInOrder) {
  WebSocketTestServer server;
  Open(server);
  server.Send(0, Join({Frame(7, "first"), Frame(8, "")}));
  ASSERT_TRUE(PumpSockets([&] { return Messages().size() == 2; }));
  auto messages = Messages();
  EXPECT_EQ(messages[0]->ReadShort(), 7);
  EXPECT_EQ(messages[0]->ReadPbBuffer(), "first");
  EXPECT_EQ(messages[1]->ReadShort(), 8);
  EXPECT_EQ(messages[1]->Length(), 2);  // the id only
  EXPECT_EQ(client->BufferedBytes(), 0u);
}

TEST_F(WebSocketClientTest, AFrameSplitAcrossThreeMessagesArrivesOnce) {
  WebSocketTestServer server;
  Open(server);
  // 16 bytes: four for the length, two for the id, ten for the body. The cuts at 3 and 8 fall
  // inside the length and two bytes into the body.
  const Bytes frame = Frame(300, "split body");
  server.Send(0, Bytes(frame.begin(), frame.begin() + 3));
  // Waiting for each piece to be buffered makes sure the client tries to parse with only that much
  // at hand.
  ASSERT_TRUE(PumpSockets([&] { return client->BufferedBytes() == 3; }));
  server.Send(0, Bytes(frame.begin() + 3, frame.begin() + 8));
  ASSERT_TRUE(PumpSockets([&] { return client->BufferedBytes() == 8; }));
  EXPECT_TRUE(Messages().empty());
  server.Send(0, Bytes(frame.begin() + 8, frame.end()));
  ASSERT_TRUE(PumpSockets([&] { return Messages().size() == 1; }));
  EXPECT_EQ(Messages()[0]->ReadShort(), 300);
  EXPECT_EQ(Messages()[0]->ReadPbBuffer(), "split body");
  EXPECT_EQ(client->BufferedBytes(), 0u);
}

// Frames lying whole in a message are read where they lie, a frame split across messages is gathered:
// every way of cutting three frames into two messages gives the same frames, byte-exact.
TEST_F(WebSocketClientTest, EveryCutOfAFrameSequenceIntoTwoMessagesGivesTheSameFrames) {
  WebSocketTestServer server;
  Open(server);
  // The frames take 11, 6 and 306 bytes, 323 in all, so the cuts run from 1 to 322. Cuts 11 and 17
  // fall between frames, the others inside a length, an id or a body.
  const Bytes stream = Join({Frame(11, "alpha"), Frame(12, ""), Frame(13, std::string(300, 'z'))});
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    // Also drops the previous round's buffers, so that the held bytes checked after the loop are
    // those of the last round alone.
    recorder.Clear();
    server.Send(0, Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)));
    server.Send(0, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end()));
    ASSERT_TRUE(PumpSockets([&] { return Messages().size() == 3; }));
    auto messages = Messages();
    EXPECT_EQ(messages[0]->ReadShort(), 11);
    EXPECT_EQ(messages[0]->ReadPbBuffer(), "alpha");
    EXPECT_EQ(messages[1]->Length(), 2);
    EXPECT_EQ(messages[1]->ReadShort(), 12);
    EXPECT_EQ(messages[2]->ReadShort(), 13);
    EXPECT_EQ(messages[2]->ReadPbBuffer(), std::string(300, 'z'));
    EXPECT_EQ(client->BufferedBytes(), 0u);
  }
  // What the frames hold back is what they are: their bytes and one queued event each.
  EXPECT_EQ(client->HeldBytes(), stream.size() + 3 * engine::net::WebSocketHold::kEventCost);
  // The bytes are held for as long as the buffers live. The loop's `messages` are gone by now, so
  // the recorder has the last references, and clearing it brings the count to 0.
  recorder.Clear();
  EXPECT_EQ(client->HeldBytes(), 0u);
}

TEST_F(WebSocketClientTest, FiveBytesWaitAndSixBytesWithLengthZeroAreAFrame) {
  WebSocketTestServer server;
  Open(server);
  // One byte short of a header: the whole length, which is zero, and the low byte of the id. The
  // zero sent next completes id 0x2A, and with no body to wait for the frame is ready at once.
  server.Send(0, {0, 0, 0, 0, 0x2A});
  ASSERT_TRUE(PumpSockets([&] { return client->BufferedBytes() == 5; }));
  EXPECT_TRUE(recorder.Codes().empty());
  server.Send(0, {0x00});
  ASSERT_TRUE(PumpSockets([&] { return Messages().size() == 1; }));
  EXPECT_EQ(Messages()[0]->ReadShort(), 0x2A);
}

TEST_F(WebSocketClientTest, TheHeartbeatReplyIsPingUpdatePrecededByReconnectedDuringAnAttempt) {
  WebSocketTestServer server;
  Open(server);
  // An empty frame with id 10000 is the heartbeat reply. The client handles it itself, so no
  // Message event appears among the codes.
  server.Send(0, Header(0, 10000));
  ASSERT_TRUE(PumpSockets([&] { return recorder.Codes().size() == 1; }));
  EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::PingUpdate});
  recorder.Clear();
  // Set by hand to stand for a running reconnect attempt. The reply then raises Reconnected first
  // and PingUpdate second, and the comparison checks that order.
  ConnectObserver::inReconnect = true;
  server.Send(0, Header(0, 10000));
  ASSERT_TRUE(PumpSockets([&] { return recorder.Codes().size() == 2; }));
  EXPECT_EQ(recorder.Codes(), (std::vector<int>{Protocal::Reconnected, Protocal::PingUpdate}));
}

TEST_F(WebSocketClientTest, FramesResetTheSilence) {
  auto clock = std::make_shared<engine::ManualClock>();
  engine::MonotonicClock::SetShared(clock);
  // Replaces the fixture's client, which was built before the manual clock was shared.
  client = std::make_unique<WebSocketClient>();
  WebSocketTestServer server;
  Open(server);
  client->StartHeartBeat();
  clock->Advance(std::chrono::seconds(30));
  client->CheckHeartBeat();
  // The silence is counted in milliseconds: 30 s without a frame give 30000.
  EXPECT_EQ(client->heartBeatService().timeout(), 30000);
  server.Send(0, Frame(1, "x"));
  ASSERT_TRUE(PumpSockets([&] { return Messages().size() == 1; }));
  client->CheckHeartBeat();
  // The clock has not moved since the last check, so the drop to 0 comes from the frame alone.
  EXPECT_EQ(client->heartBeatService().timeout(), 0);
  // The client built under the manual clock goes first, then the clock is withdrawn, so later
  // tests don't inherit it.
  client.reset();
  engine::MonotonicClock::SetShared(nullptr);
}

TEST_F(WebSocketClientTest, ABodyLengthOutOfBoundsIsOneExceptionAndTheServerSeesTheClose) {
  SocketSettings::maxBodyLength = 1024;
  struct Case {
    const char* name;
    std::int32_t length;
    std::int32_t cap;
  };
  // 1025 is one above its cap. 2147483645 plus the two id bytes is exactly the largest int32, so
  // that sum doesn't overflow and the length has to be caught by its size. The negative lengths
  // plus two give 1 and 0, which would look like harmless sizes if only the sum were checked.
  const Case cases[] = {
      {"above the cap", 1025, 1024},
      {"2147483645 with the default cap", 2147483645, 16 * 1024 * 1024},
      {"negative", -1, 1024},
      {"minus two", -2, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case brings its own cap, set before the connection opens.
    SocketSettings::maxBodyLength = c.cap;
    WebSocketTestServer server;
    Open(server);
    engine::LogCapture log;
    // The good frame in front is still delivered; the one behind the bad header is not, because
    // the stream can't be cut into frames any more once a length is wrong.
    server.Send(0, Join({Frame(5, "ok"), Header(c.length, 9), Frame(6, "after")}));
    ASSERT_TRUE(PumpSockets([&] { return recorder.Count(Protocal::Exception) > 0; }));
    PumpBriefly();
    // Exactly one Exception and no Disconnect after it, although the client closes the connection
    // itself.
    EXPECT_EQ(recorder.Codes(), (std::vector<int>{Protocal::Message, Protocal::Exception}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Frame body length"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Distype:>Exception"));
    EXPECT_TRUE(server.WaitForClientClose(0));
    EXPECT_EQ(client->BufferedBytes(), 0u);
    EXPECT_EQ(client->ReadyState(), engine::net::WebSocketState::Closed);
    recorder.Clear();
  }
}

TEST_F(WebSocketClientTest, AReconnectAfterHalfAFrameParsesTheNewConnectionsFirstFrame) {
  WebSocketTestServer server;
  Open(server);
  const Bytes frame = Frame(77, "0123456789");
  // The six header bytes and three of the ten body bytes, so the client is waiting for seven more.
  server.Send(0, Bytes(frame.begin(), frame.begin() + 9));
  ASSERT_TRUE(PumpSockets([&] { return client->BufferedBytes() == 9; }));
  client->ConnectServer("127.0.0.1", server.Port());
  // Emptied by ConnectServer itself, before the new connection opens. Otherwise the new
  // connection's first seven bytes would be taken for the rest of the old body.
  EXPECT_EQ(client->BufferedBytes(), 0u);
  ASSERT_TRUE(PumpSockets([&] { return recorder.Count(Protocal::Connect) == 1; }));
  ASSERT_TRUE(server.WaitForConnections(2));
  server.Send(1, Frame(88, "fresh"));
  ASSERT_TRUE(PumpSockets([&] { return Messages().size() == 1; }));
  EXPECT_EQ(Messages()[0]->ReadShort(), 88);
  EXPECT_EQ(Messages()[0]->ReadPbBuffer(), "fresh");
  // Starting the second connection also closes the first.
  EXPECT_TRUE(server.WaitForClientClose(0));
}

TEST_F(WebSocketClientTest, EachConnectionReportsAtMostOneLoss) {
  struct Case {
    const char* name;
    std::function<void(WebSocketTestServer&)> end;
    const char* logged;
  };
  // A close with a status and a dropped connection take different paths and log different lines,
  // but each must end in a single Disconnect.
  const Case cases[] = {
      {"server closes", [](WebSocketTestServer& s) { s.Close(0, 1000); },
       "Closed: StatusCode: Normal, Reason: "},
      {"server drops", [](WebSocketTestServer& s) { s.Drop(0); }, "Error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebSocketTestServer server;
    Open(server);
    engine::LogCapture log;
    c.end(server);
    ASSERT_TRUE(PumpSockets([&] { return !recorder.Codes().empty(); }));
    // The first event has already ended the wait above; a second loss for the same connection
    // would arrive here.
    PumpBriefly();
    EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::Disconnect});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Distype:>Disconnect"));
    recorder.Clear();
  }
}

// The server's close frame (or a frame that breaks the protocol) and then silence with TCP open: one loss
// within the close limit, the socket dropped, and sends in between refused as losses of the closing state.
TEST_F(WebSocketClientTest, AServerThatClosesButKeepsTcpOpenIsOneLossWithinTheCloseLimit) {
  struct Case {
    const char* name;
    Bytes raw;
    const char* logged;
  };
  // In the close frame, 0x03E8 is status 1000, which the log calls Normal. The other frame uses
  // opcode 3, which WebSocket reserves, so the client has to fail the connection.
  const Case cases[] = {
      {"close frame", {0x88, 0x02, 0x03, 0xE8}, "Closed: StatusCode: Normal, Reason: "},
      {"protocol break", {0x83, 0x00}, "Error: "},
  };
  // Shortens the limit on closing too, so that neither case waits the default ten seconds;
  // TearDown restores it.
  SocketSettings::connectTimeout = std::chrono::milliseconds(200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebSocketTestServer::Options silent;
    // The server finishes the handshake and then stays silent: it neither answers a close nor ends
    // TCP, so the client has to drop the socket.
    silent.speaksAfterHandshake = false;
    WebSocketTestServer server(silent);
    Open(server);
    engine::LogCapture log;
    server.SendRaw(0, c.raw);
    ASSERT_TRUE(PumpSockets([&] { return !recorder.Codes().empty(); }));
    // The server never ends the connection, so the end it sees is the client's doing.
    EXPECT_TRUE(server.WaitForEnd(0));
    PumpBriefly();
    EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::Disconnect});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
    EXPECT_EQ(client->ReadyState(), engine::net::WebSocketState::Closed);
    recorder.Clear();
  }
}

// The fixed step's heartbeat countdown runs on the main thread's view of the connection: open once the
// open event has been raised, however early the network thread finished the handshake.
TEST_F(WebSocketClientTest, TheHeartbeatIsNeverDueBeforeTheOpenEvent) {
  WebSocketTestServer server;
  client->ConnectServer("127.0.0.1", server.Port());
  // Returns once an event is queued, without dispatching it. That holds the test at the point
  // where the handshake is done but the client hasn't been told.
  ASSERT_TRUE(engine::net::WebSocket::WaitForEvents(std::chrono::seconds(5)));  // open, not yet dispatched
  // The connection doesn't count as open yet, so this step raises nothing.
  client->UpdateHeartBeat2Server(0.02f);
  EXPECT_TRUE(recorder.Codes().empty());
  engine::net::WebSocket::DispatchEvents();
  client->UpdateHeartBeat2Server(0.02f);
  // Once the open event is dispatched, the very next step is due, so the heartbeat comes right
  // behind Connect.
  EXPECT_EQ(recorder.Codes(), (std::vector<int>{Protocal::Connect, Protocal::HeartBeat2Server}));
}

TEST_F(WebSocketClientTest, TheByteDumpShowsTheBytesNotYetCutIntoFrames) {
  WebSocketTestServer server;
  Open(server);
  {
    // With nothing buffered the dump still logs one entry, with an empty text.
    engine::LogCapture log;
    client->PrintBytes();
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "");
  }
  const Bytes frame = Frame(0x2A, "zz");
  // Seven of the frame's eight bytes, the header and one "z" (0x7A). The frame stays incomplete,
  // so its bytes are still buffered and can be dumped.
  server.Send(0, Bytes(frame.begin(), frame.begin() + 7));
  ASSERT_TRUE(PumpSockets([&] { return client->BufferedBytes() == 7; }));
  engine::LogCapture log;
  client->PrintBytes();
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, engine::LogLevel::Error);
  EXPECT_EQ(log.Entries()[0].message,
            "02000000"
            "2A00"
            "7A");
}

TEST_F(WebSocketClientTest, ARefusedConnectIsADisconnect) {
  // Set beforehand so that the last check means something: the failed connect has to clear it.
  ConnectObserver::inReconnect = true;
  client->ConnectServer("127.0.0.1", zr5::test::RefusingPort());
  ASSERT_TRUE(PumpSockets([&] { return !recorder.Codes().empty(); }));
  EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::Disconnect});
  EXPECT_FALSE(ConnectObserver::inReconnect);
}

TEST_F(WebSocketClientTest, ABadHostOrPortIsAnExceptionAndOpensNothing) {
  WebSocketTestServer server;
  const std::string port = std::to_string(server.Port());
  struct Case {
    std::string host;
    int port;
  };
  // The hosts hold characters that would turn part of the name into a path, user info, query,
  // fragment, port or extra header line. The ports lie just outside 1 to 65535. The two hosts with
  // a NUL are built with explicit lengths, 15 and 10, because a plain literal would be cut to the
  // valid address.
  const Case cases[] = {
      {"127.0.0.1/evil", server.Port()},
      {"user@127.0.0.1", server.Port()},
      {"127.0.0.1?x=1", server.Port()},
      {"127.0.0.1#f", server.Port()},
      {"127.0.0.1 ", server.Port()},
      {"127.0.0.1\r\nX: y", server.Port()},
      {"", server.Port()},
      {"127.0.0.1:" + port, server.Port()},
      {std::string("127.0.0.1\0/evil", 15), server.Port()},  // the address reader stops at the NUL
      {std::string("127.0.0.1\0", 10), server.Port()},
      {"127.0.0.1", 0},
      {"127.0.0.1", 65536},
      {"127.0.0.1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " " + std::to_string(c.port));
    client->ConnectServer(c.host, c.port);
    // Checked without pumping: the Exception is raised inside ConnectServer.
    EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::Exception});
    EXPECT_EQ(client->ReadyState(), engine::net::WebSocketState::Closed);
    recorder.Clear();
  }
  PumpBriefly();
  // The server was listening all along, so a count of 0 shows that no bad address led to a
  // connection.
  EXPECT_EQ(server.Connections(), 0u);
  EXPECT_TRUE(recorder.Codes().empty());
}

TEST_F(WebSocketClientTest, SendingWithoutAnOpenConnection) {
  client->WriteMessage({1, 2});
  EXPECT_TRUE(recorder.Codes().empty());  // no connection object: dropped silently

  WebSocketTestServer::Options stall;
  // The server accepts the connection but never answers the handshake, which keeps the client in
  // the Connecting state.
  stall.handshake = false;
  WebSocketTestServer server(stall);
  engine::LogCapture log;
  client->ConnectServer("127.0.0.1", server.Port());
  client->WriteMessage({1, 2});
  // Raised by WriteMessage itself, since nothing is pumped here. Unlike the first send, this one
  // has a connection object, so it counts as a loss.
  EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::Disconnect});
  EXPECT_TRUE(log.Contains("client is disconnected: Connecting"));
}

TEST_F(WebSocketClientTest, ABufferHoldingAWholeFrameReachesTheServerByteExactAndIsClosed) {
  WebSocketTestServer server;
  Open(server);
  auto request = std::make_shared<ByteBuffer>();
  // The request carries its own length and id. SendMessage passes on the bytes as they stand and
  // adds no header.
  request->WriteInt(11);
  request->WriteShort(2001);
  request->WriteString("hello");
  request->WriteInt(-7);
  request->WriteByte(0);
  // Copied before the send, because SendMessage closes the buffer: afterwards its length is 0 and
  // a write throws.
  const Bytes expected = request->ToBytes();
  client->SendMessage(request);
  EXPECT_EQ(request->Length(), 0);
  EXPECT_THROW(request->WriteByte(1), Brimwick::NullMemberError);
  ASSERT_TRUE(server.WaitForMessages(0, 1));
  EXPECT_EQ(server.Received(0)[0], expected);
}

TEST_F(WebSocketClientTest, CloseAndANewConnectAbortAConnectionStillConnecting) {
  WebSocketTestServer::Options stall;
  stall.handshake = false;
  WebSocketTestServer server(stall);
  client->ConnectServer("127.0.0.1", server.Port());
  ASSERT_TRUE(server.WaitForConnections(1));
  // The second connect aborts the first while its handshake is pending, and Close then does the
  // same to the second; the server sees both end.
  client->ConnectServer("127.0.0.1", server.Port());
  ASSERT_TRUE(server.WaitForConnections(2));
  EXPECT_TRUE(server.WaitForEnd(0));
  client->Close();
  EXPECT_TRUE(server.WaitForEnd(1));
  PumpBriefly();
  // Neither connection had opened and both were ended by the client, so there is no Connect and no
  // loss to report.
  EXPECT_TRUE(recorder.Codes().empty());
}

TEST_F(WebSocketClientTest, DisconnectFromServerStopsTheHeartbeatClosesAndRaisesTheCode) {
  WebSocketTestServer server;
  Open(server);
  client->StartHeartBeat();
  client->DisconnectFromServer(Protocal::KickOut);
  EXPECT_TRUE(client->isHeartBeatStopped());
  EXPECT_EQ(client->ReadyState(), engine::net::WebSocketState::Closed);
  // The caller's code is raised within the call, without pumping. The check after PumpBriefly
  // shows that closing the socket adds no Disconnect of its own.
  ASSERT_EQ(recorder.Codes(), std::vector<int>{Protocal::KickOut});
  EXPECT_TRUE(server.WaitForClientClose(0));
  PumpBriefly();
  EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::KickOut});
}

TEST_F(WebSocketClientTest, TheHeartbeatCountdownRunsOnlyWhileOpen) {
  // Without a connection the countdown doesn't run, so nothing falls due.
  client->UpdateHeartBeat2Server(0.02f);
  EXPECT_TRUE(recorder.Codes().empty());
  WebSocketTestServer server;
  Open(server);
  // Not started: due at once, then every 20 s.
  client->UpdateHeartBeat2Server(0.02f);
  EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::HeartBeat2Server});
  EXPECT_FLOAT_EQ(client->heartBeatService().heartBeartLeftTime, 20.0f);
  recorder.Clear();
  client->StartHeartBeat();
  // 999 steps of 0.02 s make 19.98 s, just under the 20 s interval. The 0.03 s step after them
  // brings it to 20.01 s, with room for float rounding.
  for (int i = 0; i < 999; ++i) client->UpdateHeartBeat2Server(0.02f);
  EXPECT_TRUE(recorder.Codes().empty());
  client->UpdateHeartBeat2Server(0.03f);
  EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::HeartBeat2Server});
  recorder.Clear();
  client->StopHeartBeat();
  // After StopHeartBeat the next step is due at once again, as before the start.
  client->UpdateHeartBeat2Server(0.02f);
  EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::HeartBeat2Server});
}

TEST_F(WebSocketClientTest, SecureConnectionsWhenTheDeploymentChoosesThem) {
  WebSocketTestServer::Options tls;
  tls.tls = true;
  WebSocketTestServer server(tls);
  SocketSettings::secure = true;
  // Makes the client accept the test server's own certificate authority. Both settings have to be
  // in place before ConnectServer.
  SocketSettings::extraTrustPem = server.CaPem();
  client->ConnectServer("localhost", server.Port());
  ASSERT_TRUE(PumpSockets([&] { return !recorder.Codes().empty(); }));
  EXPECT_EQ(recorder.Codes(), std::vector<int>{Protocal::Connect});
  // TearDown doesn't restore these two static settings, so the test does. Left on, `secure` would
  // make later tests try TLS with servers that don't speak it.
  SocketSettings::secure = false;
  SocketSettings::extraTrustPem.clear();
}

}  // namespace
}  // namespace Quillmore::Network
