#pragma once
// The connection event codes, the first argument of the scripts' Network.OnSocket(code, buffer).

namespace Brimwick {

struct Protocal {
  static constexpr int Connect = 101;           // connection opened
  static constexpr int Exception = 102;         // ended by a fault (connect, read, send, bad frame)
  static constexpr int Disconnect = 103;        // closed, error event, or send without an open connection
  static constexpr int Message = 104;           // a game message; the buffer holds id and body
  static constexpr int Reconnected = 105;       // opened (or heartbeat reply) during a reconnect attempt
  static constexpr int BeginReconnect = 106;    // a reconnect attempt connects now
  static constexpr int KickOut = 107;           // raised by the scripts through KickOut
  static constexpr int PingUpdate = 108;        // heartbeat reply (id 10000) received
  static constexpr int AccountConflict = 109;   // raised by the scripts through KickOut
  static constexpr int HeartBeat2Server = 110;  // time to send a heartbeat request
  static constexpr int WeakMessage = 111;       // event of the second queue
  static constexpr int MaxReconnCountReached = 112;  // the attempts are used up; reconnecting stopped
  static constexpr int LostConnect = 113;            // a reconnect attempt is due
  static constexpr int HeartBeatTimeout = 114;       // the server has been silent too long
};

}  // namespace Brimwick
