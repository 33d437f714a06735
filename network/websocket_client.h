#pragma once
// WebSocketClient: the one connection to the game server. It opens the WebSocket connection to the address
// the scripts chose, cuts the bytes that arrive into frames (a 32-bit little-endian body length L, a 16-bit
// little-endian message id, L body bytes), raises a message event per frame and connection events for
// opening, failures and closing, and sends the bytes of script requests. Every event goes out through
// ConnectObserver::DispatchEvent; nothing here calls the scripts. Main thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/net/websocket.h"
#include "network/byte_buffer.h"
#include "network/heart_beat_service.h"

namespace Quillmore::Network {

// The kind of a loss: a fault while connecting, reading or sending (event 102), or a close, an error event
// or a send without an open connection (event 103).
enum class DisType { Exception = 0, Disconnect = 1 };
const char* DisTypeName(DisType type);

class WebSocketClient {
 public:
  static constexpr int MAX_READ = 8192;
  // The message id of the heartbeat reply.
  static constexpr std::uint16_t HEARTBEAT_REPLY_ID = 10000;

  WebSocketClient();
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Drops the current connection (a connecting one is aborted, an open one closed), empties the
  // reassembly stream and opens "ws://host:port" ("wss://" with SocketSettings::secure). A host that is
  // not a host name or an IP literal, or a port outside 1 to 65535, opens nothing and is a loss of kind
  // Exception (102).
  void ConnectServer(const std::string& host, int port);
  void SendConnect(const std::string& host, int port) { ConnectServer(host, port); }
  // Sends the buffer's bytes as one binary message, then closes the buffer (also when nothing was sent).
  void SendMessage(const std::shared_ptr<Brimwick::ByteBuffer>& buffer);
  // Sends the bytes as one binary message when the connection is open; otherwise a loss of kind Disconnect
  // (nothing at all without a connection object).
  void WriteMessage(std::vector<std::uint8_t> message);
  void SessionSend(std::vector<std::uint8_t> message) { WriteMessage(std::move(message)); }
  // Drops the connection: an open one starts its closing handshake, a connecting one is aborted; its later
  // events are ignored. Empties the reassembly stream.
  void Close();
  // Close, and the reassembly stream is released.
  void OnRemove();
  // Stops the heartbeat check, closes, then raises `protocal` with a buffer holding it.
  void DisconnectFromServer(int protocal);
  bool IsConnected() const;

  void StartHeartBeat() { heartBeatService_->start(); }
  void StopHeartBeat() { heartBeatService_->stop(); }
  bool isHeartBeatStopped() const { return heartBeatService_->isstopped(); }
  void ResetTimeout() { heartBeatService_->resetTimeout(); }
  void CheckHeartBeat() { heartBeatService_->checkHeartBeat(); }
  // The heartbeat countdown: raises 110 when a request is due, only while the connection is open.
  void UpdateHeartBeat2Server(float deltaTime);
  // Waits for heartbeat check threads stopped earlier (see HeartBeatService::ReapStopped).
  void ReapHeartBeatTimers() { heartBeatService_->ReapStopped(); }
  HeartBeatService& heartBeatService() { return *heartBeatService_; }

  // Debug dump, logged as an error: the bytes received and not yet cut into frames (at most MAX_READ of
  // them), each as two upper-case hexadecimal digits.
  void PrintBytes() const;

  // Bytes received and not yet cut into frames.
  std::size_t BufferedBytes() const { return memStream_.size(); }
  // The state of the current connection; Closed without one.
  engine::net::WebSocketState ReadyState() const;
  // Bytes the current connection holds (messages, the unfinished frame, frames not yet handed on; see
  // SocketSettings::maxHeldBytes), and whether it waits for room before it reads again.
  std::size_t HeldBytes() const { return client_ ? client_->HeldBytes() : 0; }
  bool ReadingHeld() const { return client_ && client_->ReadingHeld(); }

 private:
  // The frame reader's fuzz target (fuzz/frames_fuzz.cpp) hands it messages without a socket.
  friend struct FrameReaderFuzz;

  void OnConnect();
  void OnReceive(engine::net::WebSocketMessage& message);
  // Completes the frame waiting in the stream from the front of `rest`; true when it was handed on and
  // the connection goes on, false while it waits for more bytes or once the connection ended.
  bool CompleteStreamFrame(std::span<const std::uint8_t>& rest);
  static std::int32_t FrameLength(const std::uint8_t* header);
  // False, and the connection ends as a fault, for a length outside 0 to SocketSettings::maxBodyLength.
  bool CheckFrameLength(std::int32_t length);
  void OnReceivedMessage(std::shared_ptr<Brimwick::ByteBuffer> buffer, engine::net::WebSocketHold hold);
  void Socket_OnClose(engine::net::WebSocketCloseStatus status, const std::string& reason);
  void Socket_OnError(const std::string& message);
  void OnDisconnected(DisType dis, const std::string& msg);
  // Raises 102 or 103, clears the reconnect-in-progress flag and logs the loss.
  void ReportLoss(DisType dis, const std::string& msg);

  std::unique_ptr<engine::net::WebSocket> client_;
  // Received bytes not yet cut into frames: the start of one unfinished frame.
  std::vector<std::uint8_t> memStream_;
  engine::net::WebSocketHold memStreamHold_;  // what memStream_ counts against the connection's limit
  std::unique_ptr<HeartBeatService> heartBeatService_;
  // One per connection; events of an earlier connection are ignored.
  std::uint64_t generation_ = 0;
};

}  // namespace Quillmore::Network
