#pragma once
// What zr5-serve answers besides files: the account API the client logs in with, and a game server on a
// WebSocket port of its own. Both are for trying the client locally (127.0.0.1 only); they check no
// signature and hand out fixed sample accounts.

#include <cstdint>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace zr5::serve {

// "/api.php": method=login answers a sample account whose one server is the game server at
// 127.0.0.1:`gamePort`; every other method answers success with an empty "data". "/cdnApi.php": the
// content version of the request, no package. Replies are JSON; a query without "method" is a 400.
void AddAccountApi(httplib::Server& server, int gamePort);

// The game server's frames: a 32-bit little-endian body length, a 16-bit little-endian id, the body. A
// heartbeat (id 10000) is answered by the bare heartbeat reply; any other frame comes back as it was
// sent. A body length below 0 or above kMaxBody ends the connection.
class GameServer {
 public:
  static constexpr std::int32_t kMaxBody = 1 << 20;
  static constexpr std::uint16_t kHeartbeat = 10000;

  // Listens on 127.0.0.1:`port` (0: a free one); engine-free, one thread per connection.
  explicit GameServer(int port);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  int Port() const;
  // Ends every connection and the listener.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zr5::serve
