#pragma once
// ByteBuffer: the byte container of the game-server protocol, shared with the scripts. Integers are
// little-endian, single and double floats big-endian (most significant byte first), texts a 16-bit
// little-endian byte count and their UTF-8 bytes. A buffer is a write buffer (made empty, grows with each
// write) or a read buffer (over fixed bytes, read from position 0), fixed at construction.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/error.h"
#include "engine/net/websocket.h"

namespace Brimwick {

// A read on a write buffer, a write, Flush or ToBytes on a read buffer, or any use of a closed buffer.
class NullMemberError : public engine::Error {
 public:
  using Error::Error;
};

// A fixed-size value (or a count) with too few bytes left.
class EndOfStreamError : public engine::IoError {
 public:
  using IoError::IoError;
};

class ByteBuffer {
 public:
  // A write buffer: empty, position 0.
  ByteBuffer();
  // A read buffer over exactly these bytes, position 0.
  explicit ByteBuffer(std::vector<std::uint8_t> data);
  // A read buffer over the bytes of a script byte string.
  explicit ByteBuffer(std::string_view bytes);
  // A read buffer over `size` bytes from `offset` of shared storage, which it keeps (the frames of one
  // received message share its bytes, uncopied). ArgumentError when the range leaves the storage.
  ByteBuffer(std::shared_ptr<const std::vector<std::uint8_t>> storage, std::size_t offset, std::size_t size);

  // Closes the buffer: every later operation fails with NullMemberError, except Close (nothing) and Length
  // (0).
  void Close();

  // Writes: each writes at the position (overwriting, then growing) and advances it. Write buffers only.
  void WriteByte(std::uint8_t v);
  void WriteShort(std::uint16_t v);
  void WriteInt(std::int32_t v);
  void WriteLong(std::int64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);
  // The UTF-8 byte count as an unsigned 16-bit value, then the bytes. A text of more than 65,535 bytes
  // cannot be carried: ArgumentError, and nothing is written.
  void WriteString(std::string_view v);
  // The bytes as they are, without a count.
  void WriteBytes(std::span<const std::uint8_t> v);
  void WriteBuffer(std::string_view bytes);

  // Reads: each reads at the position and advances it. Read buffers only. A fixed-size value with too few
  // bytes left is an EndOfStreamError.
  std::uint8_t ReadByte();
  std::uint16_t ReadShort();
  std::int32_t ReadInt();
  std::int64_t ReadLong();
  float ReadFloat();
  double ReadDouble();
  // A 16-bit count N, then N bytes as UTF-8 (invalid sequences become U+FFFD); fewer when the buffer ends
  // first.
  std::string ReadString();
  // A signed 32-bit count N, then N bytes; fewer when the buffer ends first, and never more is allocated
  // than is left. A negative count is an ArgumentError.
  std::vector<std::uint8_t> ReadBytes();
  // ReadBytes as a script byte string.
  std::string ReadBuffer();
  // Every byte from the position to the end, as a script byte string (no count is read).
  std::string ReadPbBuffer();

  // A copy of the whole buffer, whatever the position. Write buffers only.
  std::vector<std::uint8_t> ToBytes();
  // Write buffers only; the writer keeps nothing back, so there is nothing else to do.
  void Flush();
  // Position 0, in either mode.
  void SeekToBegin();
  // The length in bytes; 0 once closed.
  std::int32_t Length() const;

  // A buffer made from received bytes stays counted against its connection's limit of held bytes while it
  // waits in a queue: the network manager releases it when it hands the buffer on (or the buffer goes).
  void HoldReceived(engine::net::WebSocketHold hold) { received_ = std::move(hold); }
  void ReleaseReceived() { received_.Release(); }

  // The bytes this buffer keeps alive: a write buffer's, or a read buffer's share of its block (the frames
  // of one message together keep the message).
  std::size_t HeldMemory() const;

 private:
  enum class Mode { Write, Read, Closed };
  void RequireWriter(const char* op) const;
  void RequireReader(const char* op) const;
  void Put(const void* data, std::size_t size);
  // `size` bytes at the position, or EndOfStreamError.
  const std::uint8_t* Take(std::size_t size);
  std::size_t Size() const { return mode_ == Mode::Read ? readSize_ : bytes_.size(); }
  std::size_t Remaining() const { return Size() - position_; }

  Mode mode_;
  std::vector<std::uint8_t> bytes_;  // a write buffer's bytes
  // A read buffer's bytes: readSize_ of them at readData_, inside readStorage_.
  std::shared_ptr<const std::vector<std::uint8_t>> readStorage_;
  const std::uint8_t* readData_ = nullptr;
  std::size_t readSize_ = 0;
  std::size_t position_ = 0;
  engine::net::WebSocketHold received_;
};

// What a buffer keeps alive besides itself (HeldMemory), for the script collector's pace
// (engine/lua/lua_stack.h).
std::size_t LuaExternalBytes(const ByteBuffer& buffer);

}  // namespace Brimwick
