/*
 * Runs the sample game server and the account API on local ports and talks to them as a client
 * would. GameClient exchanges binary WebSocket messages, with Frame building the byte layout, to
 * check that frames are cut by their length field and not by message borders. The account test
 * sends plain HTTP requests from the test thread while the server listens on another.
 */
#include "tools/serve/sample_servers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace {

using Bytes = std::vector<std::uint8_t>;
using tcp = boost::asio::ip::tcp;
namespace websocket = boost::beast::websocket;

// Writes a 4-byte length and a 2-byte id, both lowest byte first, then the body: Frame(5, 1201,
// "hello") starts 05 00 00 00 b1 04. The length is a separate argument so that a test can state
// one that does not match the body; -1 goes out as four ff bytes.
Bytes Frame(std::int32_t length, std::uint16_t id, const std::string& body) {
  Bytes out;
  out.reserve(6 + body.size());
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(length) >> (8 * i)));
  out.push_back(static_cast<std::uint8_t>(id & 0xFF));
  out.push_back(static_cast<std::uint8_t>(id >> 8));
  for (char c : body) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

class GameClient {
 public:
  explicit GameClient(int port) : ws_(io_) {
    tcp::resolver resolver(io_);
    // The TCP connection must stand before the WebSocket handshake can be sent over it.
    boost::asio::connect(ws_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    ws_.handshake("127.0.0.1", "/");
    ws_.binary(true);
  }
  void Send(const Bytes& bytes) { ws_.write(boost::asio::buffer(bytes)); }
  // Blocks until one whole message has arrived and throws system_error once the connection has
  // ended, which the second test relies on.
  Bytes Read() {
    boost::beast::flat_buffer buffer;
    ws_.read(buffer);
    const auto* p = static_cast<const std::uint8_t*>(buffer.data().data());
    return Bytes(p, p + buffer.size());
  }

 private:
  // Must stay declared before ws_, which is constructed from it and has to be destroyed first.
  boost::asio::io_context io_;
  websocket::stream<tcp::socket> ws_;
};

TEST(GameServerTest, HeartbeatsAreAnsweredAndOtherFramesComeBackAcrossMessages) {
  zr5::serve::GameServer server(0);
  GameClient client(server.Port());
  const Bytes request = Frame(5, 1201, "hello");
  client.Send(Bytes(request.begin(), request.begin() + 3));  // split inside the length
  client.Send(Bytes(request.begin() + 3, request.end()));
  EXPECT_EQ(client.Read(), request);
  // Two frames share one message, and each is answered by a message of its own. Id 10000 is
  // 0x2710, hence the bytes 10 27 in the heartbeat's reply.
  Bytes two = Frame(0, 10000, "");
  const Bytes second = Frame(1, 7, "x");
  two.insert(two.end(), second.begin(), second.end());
  client.Send(two);
  EXPECT_EQ(client.Read(), (Bytes{0, 0, 0, 0, 0x10, 0x27}));
  EXPECT_EQ(client.Read(), second);
}

TEST(GameServerTest, ALengthOutOfBoundsEndsTheConnectionAndStopEndsTheRest) {
  zr5::serve::GameServer server(0);
  // The values just outside the range on both sides. No body follows, so the length alone has to
  // end the connection.
  for (std::int32_t length : {-1, zr5::serve::GameServer::kMaxBody + 1}) {
    GameClient client(server.Port());
    client.Send(Frame(length, 1, ""));
    EXPECT_THROW(client.Read(), boost::system::system_error) << length;
  }
  GameClient idle(server.Port());
  server.Stop();  // returns although a client still holds its connection
  EXPECT_THROW(idle.Read(), boost::system::system_error);
}

TEST(AccountApiTest, LoginNamesTheGameServerAndOtherMethodsSucceed) {
  httplib::Server server;
  zr5::serve::AddAccountApi(server, 18531);
  // Binding before the thread starts makes the port known to the client at once.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { server.listen_after_bind(); });
  httplib::Client client("127.0.0.1", port);
  auto login = client.Get("/api.php?appID=74&userID=u1&token=t&method=login&pid=3&sign=s");
  ASSERT_TRUE(login);
  const nlohmann::json reply = nlohmann::json::parse(login->body);
  EXPECT_EQ(reply["errorCode"], 0);
  EXPECT_EQ(reply["data"]["accountName"], "sample_u1");
  // The API reports the port it was given, as a string, and not the port it listens on itself.
  EXPECT_EQ(reply["data"]["serverList"][0]["port"], "18531");
  EXPECT_EQ(reply["data"]["serverList"][0]["addr"], "127.0.0.1");
  auto report = client.Get("/api.php?accName=a&method=clientStepLog");
  ASSERT_TRUE(report);
  EXPECT_EQ(nlohmann::json::parse(report->body)["errorCode"], 0);
  auto bad = client.Get("/api.php?x=1");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  auto cdn = client.Get("/cdnApi.php?version=103&packversion=1");
  ASSERT_TRUE(cdn);
  EXPECT_EQ(nlohmann::json::parse(cdn->body)["version"], "103");
  // The listener thread returns only after the stop, so joining first would block forever.
  server.stop();
  listener.join();
}

}  // namespace
