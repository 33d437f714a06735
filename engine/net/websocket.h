#pragma once
// The WebSocket client (Boost.Beast over Asio). Connecting, sending and receiving run on the network thread;
// what happens there is queued as events under the socket's lock, and the per-frame dispatcher hands them to
// the socket's handlers on the main thread. ws:// and wss:// are both spoken; wss:// checks the server's
// certificate against the system's trusted authorities (plus any extra ones given) and its host name, and
// nothing turns that check off.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::net {

enum class WebSocketState { Connecting, Open, Closing, Closed };
// "Connecting", "Open", "Closing", "Closed".
const char* WebSocketStateName(WebSocketState state);

// The close status of a close event: the code the server sent, or Abnormal (1006) when the connection ended
// without a closing handshake.
enum class WebSocketCloseStatus : std::uint16_t {
  Normal = 1000,
  Away = 1001,
  ProtocolError = 1002,
  UnsupportedData = 1003,
  NoStatus = 1005,
  Abnormal = 1006,
  InvalidPayload = 1007,
  PolicyViolation = 1008,
  MessageTooBig = 1009,
  MandatoryExtension = 1010,
  InternalServerError = 1011,
  TlsHandshakeFailure = 1015,
};
// The status's name ("Normal", "Abnormal", ...); the decimal code for a code without a name.
std::string WebSocketCloseStatusName(WebSocketCloseStatus status);

struct WebSocketOptions {
  // Largest message accepted; a longer one ends the connection with an error event. Default 16 MiB.
  std::size_t maxMessageSize = 16u * 1024 * 1024;
  // Limit for name resolution, TCP connect, TLS and WebSocket handshakes together, and for the closing
  // handshake, whichever side began it: a peer that keeps its TCP connection open after the close frames
  // (or after a protocol failure) is dropped when the limit has passed, and the close or error event
  // follows. Default 10 s.
  std::chrono::milliseconds connectTimeout{10000};
  // PEM certificates of authorities trusted besides the system's (tests add their own). Default none.
  std::string extraTrustPem;
  // Bytes of received messages held at most, from their arrival until their receiver lets them go
  // (WebSocketHold), each message counting costOf(message). While the held bytes reach the limit the
  // network thread reads nothing more, so the peer's sending stalls in TCP; the message that reached the
  // limit is still delivered. Default 16 MiB.
  std::size_t maxHeldBytes = 16u * 1024 * 1024;
  // What a received message counts against maxHeldBytes: what keeping it and what is made of it costs.
  // Called on the network thread, in order of arrival. Default (none): its size plus
  // WebSocketHold::kEventCost.
  std::function<std::size_t(std::span<const std::uint8_t> message)> costOf;
};

// Received bytes counted against their socket's limit (WebSocketOptions::maxHeldBytes) until released, by
// Release() or when the hold is destroyed; a network thread waiting for room then reads again. Move-only;
// any thread (one at a time per hold).
class WebSocketHold {
 public:
  // What keeping one queued event costs besides its bytes, in bytes.
  static constexpr std::size_t kEventCost = 128;
  struct Budget;

  WebSocketHold() = default;
  WebSocketHold(std::shared_ptr<Budget> budget, std::size_t bytes);
  ~WebSocketHold() { Release(); }
  WebSocketHold(WebSocketHold&& other) noexcept;
  WebSocketHold& operator=(WebSocketHold&& other) noexcept;
  WebSocketHold(const WebSocketHold&) = delete;
  WebSocketHold& operator=(const WebSocketHold&) = delete;

  std::size_t Bytes() const { return bytes_; }
  // Moves `n` bytes (at most those held) into a hold of their own.
  WebSocketHold Split(std::size_t n);
  // Moves what `other` holds into this one; `other` is released instead when it counts against another
  // socket than this one.
  void Merge(WebSocketHold&& other);
  // Counts `n` more bytes against the same socket (what keeping the bytes costs beyond them).
  void Charge(std::size_t n);
  void Release();

 private:
  std::shared_ptr<Budget> budget_;
  std::size_t bytes_ = 0;
};

// One received message as its handler gets it. The handler may move the bytes and the hold out; what it
// leaves is released when it returns.
struct WebSocketMessage {
  std::vector<std::uint8_t> bytes;
  WebSocketHold hold;
};

class WebSocket {
 public:
  // A socket for `url` ("ws://host:port/path" or "wss://..."); ArgumentError for any other form. Nothing
  // is opened before Connect. Main thread.
  explicit WebSocket(const std::string& url, WebSocketOptions options = {});
  // No handler runs after this. An open connection is closed with the closing handshake (on the network
  // thread, bounded by the connect time-out); a connecting one is aborted.
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // Handlers, called on the main thread by the dispatcher. Every connection reports at most one of
  // onClose and onError, and nothing after it.
  std::function<void()> onOpen;
  std::function<void(WebSocketMessage& message)> onMessage;
  std::function<void(WebSocketCloseStatus status, const std::string& reason)> onClose;
  std::function<void(const std::string& message)> onError;

  // Starts connecting (once; later calls do nothing). A failure arrives as an error event.
  void Connect();
  // Queues one binary message; false, and nothing is sent, unless the state is Open.
  bool Send(std::vector<std::uint8_t> message);
  // Open: starts the closing handshake (a close event follows). Connecting: ends the connection (aborted,
  // or closed if it opened meanwhile) and no event follows. Closing or Closed: nothing.
  void Close();
  // The state as the handlers have seen it: Open once onOpen has been called (not when the network thread
  // finished the handshake), Closing once the peer's close frame or Close(), Closed once onClose or
  // onError has been called or after Close() of a connecting socket. Main thread.
  WebSocketState ReadyState() const;
  // Bytes held by this socket's messages (see WebSocketOptions::maxHeldBytes), and whether its network
  // thread waits for room before it reads again. Any thread.
  std::size_t HeldBytes() const;
  bool ReadingHeld() const;
  const std::string& Url() const { return url_; }

  // Hands every queued event of every socket to its handlers, in order; the dispatcher component calls it
  // once per frame. Main thread.
  static void DispatchEvents();
  // Blocks until some socket has an event waiting for dispatch, or `limit` passes; true when one waits.
  // For tests and benchmarks that pump the frame themselves.
  static bool WaitForEvents(std::chrono::milliseconds limit);
  // Events waiting for dispatch over every socket.
  static std::size_t PendingEvents();

  struct Endpoint;
  class Session;

 private:
  std::string url_;
  std::shared_ptr<Endpoint> endpoint_;
  std::shared_ptr<Session> session_;
  bool connectCalled_ = false;
};

}  // namespace engine::net
