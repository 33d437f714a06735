#pragma once
// A scripted WebSocket server on 127.0.0.1 for tests and benchmarks (a thread of its own). It records what
// each connection sends and can send, close, drop or stall on command. With TLS it serves a certificate
// issued by a fresh test authority whose PEM text the client can add as extra trust. Boost.Beast stays in
// websocket_test_server.cpp, compiled once in the test-support library.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zr5::test {

class WebSocketTestServer {
 public:
  struct Options {
    bool tls = false;
    // With TLS: the names the server certificate is valid for.
    std::string subjectAltNames = "DNS:localhost,IP:127.0.0.1";
    // False: accept TCP connections and never answer, so clients stay connecting.
    bool handshake = true;
    // False: after the handshake the server only notices the client going away and never answers a
    // closing handshake or ends TCP itself; with SendRaw it misbehaves on purpose.
    bool speaksAfterHandshake = true;
  };

  WebSocketTestServer() : WebSocketTestServer(Options{}) {}
  explicit WebSocketTestServer(Options options);
  ~WebSocketTestServer();
  WebSocketTestServer(const WebSocketTestServer&) = delete;
  WebSocketTestServer& operator=(const WebSocketTestServer&) = delete;

  void Stop();

  std::uint16_t Port() const;
  std::string Url(const std::string& host = "127.0.0.1") const;
  const std::string& CaPem() const;

  // Runs on the server thread when a connection finishes its handshake (before its first read).
  void OnAccept(std::function<void(std::size_t session)> f);

  std::size_t Connections() const;
  bool WaitForConnections(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5));

  // Binary messages; session numbers count accepted connections from 0.
  void Send(std::size_t session, std::vector<std::uint8_t> message) {
    SendMany(session, std::move(message), 1);
  }
  void SendMany(std::size_t session, std::vector<std::uint8_t> message, std::size_t count);
  // Starts the closing handshake with `code`.
  void Close(std::size_t session, std::uint16_t code = 1000);
  // Writes bytes onto the connection as they are, below the WebSocket layer (a close frame, a frame
  // that breaks the protocol).
  void SendRaw(std::size_t session, std::vector<std::uint8_t> bytes);
  // Closes the TCP connection without a closing handshake.
  void Drop(std::size_t session);

  std::vector<std::vector<std::uint8_t>> Received(std::size_t session) const;
  bool WaitForMessages(std::size_t session, std::size_t n,
                       std::chrono::milliseconds limit = std::chrono::seconds(5));
  // The close code the client sent in its closing handshake, once it did.
  std::optional<std::uint16_t> ClientCloseCode(std::size_t session) const;
  bool WaitForClientClose(std::size_t session, std::chrono::milliseconds limit = std::chrono::seconds(5));
  // True once the connection has ended, by either side.
  bool WaitForEnd(std::size_t session, std::chrono::milliseconds limit = std::chrono::seconds(5));

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A local port that refuses connections: bound once, then released.
std::uint16_t RefusingPort();

}  // namespace zr5::test
