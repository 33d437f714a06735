/*
 * Answers the client's account queries over HTTP and echoes its game frames over a WebSocket port.
 * The login reply carries the game port, and a port picked by the system is known only once
 * GameServer is built, so that object comes first. Inside it, one listener thread accepts
 * connections and starts a session thread for each. A session gathers the received bytes, cuts
 * whole frames off them and writes one reply per frame. The mutex guards the lists of open sockets
 * and session threads, through which Stop wakes and joins the sessions.
 */
#include "tools/serve/sample_servers.h"

#include <httplib.h>

#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

namespace zr5::serve {

void AddAccountApi(httplib::Server& server, int gamePort) {
  server.Get("/api.php", [gamePort](const httplib::Request& request, httplib::Response& response) {
    const std::string method = request.get_param_value("method");
    // An absent parameter reads as an empty string, so a missing method and an empty one both end
    // here.
    if (method.empty()) {
      response.status = 400;
      response.set_content(R"({"errorCode":1})", "application/json");
      return;
    }
    nlohmann::json reply = {{"errorCode", 0}, {"data", nlohmann::json::object()}};
    if (method == "login") {
      // The port goes out as a string ("18531"), while sid and status are numbers.
      const nlohmann::json game = {
          {"sid", 1},    {"name", "Sample"}, {"addr", "127.0.0.1"}, {"port", std::to_string(gamePort)},
          {"status", 1}, {"isNew", 1},       {"openTime", 0}};
      std::string user = request.get_param_value("userID");
      reply["data"] = {{"time", std::to_string(std::time(nullptr))},
                       {"accountName", user.empty() ? "sample" : "sample_" + user},
                       {"serverList", {game}},
                       {"lastServer", {game}},
                       {"roleInfoList", nlohmann::json::array()},
                       {"showAccount", true},
                       {"versionView", true},
                       {"isWhite", true}};
    }
    response.set_content(reply.dump(), "application/json");
  });
  server.Get("/cdnApi.php", [](const httplib::Request& request, httplib::Response& response) {
    const nlohmann::json reply = {
        {"version", request.get_param_value("version")}, {"packageUrl", ""}, {"packversion", 0}};
    response.set_content(reply.dump(), "application/json");
  });
}

namespace {

using tcp = boost::asio::ip::tcp;
namespace websocket = boost::beast::websocket;

// Body length 0, then the id with its low byte first: 10000 is 0x2710, so the last two bytes are
// 0x10 and 0x27.
std::vector<std::uint8_t> HeartbeatReply() {
  return {0, 0, 0, 0, GameServer::kHeartbeat & 0xFF, GameServer::kHeartbeat >> 8};
}

// Cuts whole frames off the front of `stream`; false for a length that cannot be a frame.
bool CutFrames(std::vector<std::uint8_t>& stream, std::vector<std::vector<std::uint8_t>>& replies) {
  std::size_t at = 0;
  while (stream.size() - at >= 6) {
    std::int32_t length;
    std::memcpy(&length, stream.data() + at, 4);  // little-endian hosts only, as the client
    // Checked before the cast below, where a negative length would turn into a huge size. Replies
    // already cut from this batch are not sent, since the caller closes instead.
    if (length < 0 || length > GameServer::kMaxBody) return false;
    const std::size_t frame = 6 + static_cast<std::size_t>(length);
    // An incomplete frame waits for more bytes: a length of 3 needs 9 bytes, so with 8 present
    // nothing is cut.
    if (stream.size() - at < frame) break;
    const std::uint16_t id = static_cast<std::uint16_t>(stream[at + 4] | (stream[at + 5] << 8));
    if (id == GameServer::kHeartbeat)
      replies.push_back(HeartbeatReply());
    else
      replies.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                           stream.begin() + static_cast<std::ptrdiff_t>(at + frame));
    at += frame;
  }
  // Drops the consumed frames in one go and keeps the unfinished tail for the next call.
  stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

}  // namespace

struct GameServer::Impl {
  boost::asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread listener;
  std::mutex mutex;
  std::list<tcp::socket*> open;  // sockets of running connections, closed by Stop
  std::list<std::thread> sessions;
  std::atomic<bool> stopping{false};

  void Serve(tcp::socket socket) {
    websocket::stream<tcp::socket> ws(std::move(socket));
    {
      // The flag is tested and the socket listed under one lock, so a session either is seen by
      // Stop or sees that Stop has begun.
      std::lock_guard lock(mutex);
      if (stopping) return;
      open.push_back(&ws.next_layer());
    }
    try {
      // Lets a frame with the largest body and its 6-byte header arrive as one message.
      ws.read_message_max(static_cast<std::size_t>(kMaxBody) + 6);
      ws.accept();
      ws.binary(true);
      std::vector<std::uint8_t> stream;
      for (;;) {
        boost::beast::flat_buffer buffer;
        ws.read(buffer);
        const auto* bytes = static_cast<const std::uint8_t*>(buffer.data().data());
        // Frames need not match message borders: one may span several messages, and one message
        // may hold several.
        stream.insert(stream.end(), bytes, bytes + buffer.size());
        std::vector<std::vector<std::uint8_t>> replies;
        if (!CutFrames(stream, replies)) {
          ws.close(websocket::close_code::protocol_error);
          break;
        }
        for (const auto& reply : replies) ws.write(boost::asio::buffer(reply));
      }
    } catch (const std::exception&) {
      // The client went, or Stop closed the socket.
    }
    // The socket leaves the list before ws is destroyed, so Stop never meets a dangling pointer.
    std::lock_guard lock(mutex);
    open.remove(&ws.next_layer());
  }
};

GameServer::GameServer(int port) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  const tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<std::uint16_t>(port));
  s.acceptor.open(endpoint.protocol());
  s.acceptor.set_option(boost::asio::socket_base::reuse_address(true));
  s.acceptor.bind(endpoint);
  s.acceptor.listen();
  s.listener = std::thread([&s] {
    for (;;) {
      boost::system::error_code ec;
      tcp::socket socket(s.io);
      s.acceptor.accept(socket, ec);
      if (ec || s.stopping) return;
      std::lock_guard lock(s.mutex);
      s.sessions.emplace_back([&s, socket = std::move(socket)]() mutable { s.Serve(std::move(socket)); });
    }
  });
}

GameServer::~GameServer() {
  Stop();
}

int GameServer::Port() const {
  return impl_->acceptor.local_endpoint().port();
}

void GameServer::Stop() {
  Impl& s = *impl_;
  // Only the first call does the work; the destructor's call after an explicit Stop returns here.
  if (s.stopping.exchange(true)) return;
  boost::system::error_code ec;
  s.acceptor.cancel(ec);
  // A blocking accept is woken by a connection of our own.
  {
    tcp::socket wake(s.io);
    wake.connect(s.acceptor.local_endpoint(), ec);
  }
  // Once the listener has ended no session can be added, so the swap below takes them all.
  s.listener.join();
  std::list<std::thread> sessions;
  {
    std::lock_guard lock(s.mutex);
    for (tcp::socket* socket : s.open) socket->shutdown(tcp::socket::shutdown_both, ec);
    sessions.swap(s.sessions);
  }
  // Joined without the mutex, because each ending session locks it to remove its socket.
  for (std::thread& t : sessions) t.join();
  s.acceptor.close(ec);
}

}  // namespace zr5::serve
