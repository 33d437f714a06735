/*
 * Encodes and decodes protocol values through one cursor, position_, that writing and reading both
 * use. A typed write hands its bytes to Put, which overwrites or grows bytes_; a typed read gets a
 * pointer from Take and copies the bytes out. Put and Take don't look at the mode, so the Require
 * check has to come first. Values carry no type tags, so a reader must ask for them in the order
 * they were written.
 */
#include "network/byte_buffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/text/encoding.h"

namespace Brimwick {
namespace {

// Integers are copied between memory and the wire as they lie, so the device's byte order has to
// be the wire's.
static_assert(std::endian::native == std::endian::little, "the wire encoding assumes a little-endian device");

// Its own inverse, so writes and reads both use it: 1.0f lies in memory as 00 00 80 3F and goes
// out as 3F 80 00 00.
template <typename T>
T Reversed(T v) {
  auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(v);
  std::reverse(bytes.begin(), bytes.end());
  return std::bit_cast<T>(bytes);
}

}  // namespace

ByteBuffer::ByteBuffer() : mode_(Mode::Write) {}

ByteBuffer::ByteBuffer(std::vector<std::uint8_t> data) : mode_(Mode::Read) {
  const std::size_t size = data.size();
  readStorage_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
  readData_ = readStorage_->data();
  readSize_ = size;
}

ByteBuffer::ByteBuffer(std::string_view bytes)
    : ByteBuffer(
          std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size())) {}

ByteBuffer::ByteBuffer(std::shared_ptr<const std::vector<std::uint8_t>> storage, std::size_t offset,
                       std::size_t size)
    : mode_(Mode::Read), readStorage_(std::move(storage)) {
  // The offset is tested before the subtraction, which could otherwise wrap, and size is compared
  // with what is left rather than added to offset. With 10 bytes and offset 4, size 6 passes and 7
  // throws.
  if (!readStorage_ || offset > readStorage_->size() || size > readStorage_->size() - offset)
    throw engine::ArgumentError("ByteBuffer: the range leaves its storage");
  readData_ = readStorage_->data() + offset;
  readSize_ = size;
}

void ByteBuffer::Close() {
  mode_ = Mode::Closed;
  bytes_ = {};
  readStorage_.reset();
  readData_ = nullptr;
  readSize_ = 0;
  position_ = 0;
}

void ByteBuffer::RequireWriter(const char* op) const {
  if (mode_ != Mode::Write)
    throw NullMemberError(std::string("ByteBuffer.") + op + ": the buffer has no writer" +
                          (mode_ == Mode::Closed ? " (closed)" : " (a read buffer)"));
}

void ByteBuffer::RequireReader(const char* op) const {
  if (mode_ != Mode::Read)
    throw NullMemberError(std::string("ByteBuffer.") + op + ": the buffer has no reader" +
                          (mode_ == Mode::Closed ? " (closed)" : " (a write buffer)"));
}

void ByteBuffer::Put(const void* data, std::size_t size) {
  // Grows only by what reaches past the end: 4 bytes written at position 4 of a 6-byte buffer
  // replace two and add two.
  if (position_ + size > bytes_.size()) bytes_.resize(position_ + size);
  // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (size) std::memcpy(bytes_.data() + position_, data, size);
  position_ += size;
}

const std::uint8_t* ByteBuffer::Take(std::size_t size) {
  // Throws before position_ moves, so a failed Take consumes nothing. The pointer it returns leads
  // into readStorage_, so callers copy from it at once.
  if (Remaining() < size)
    throw EndOfStreamError("ByteBuffer: unable to read beyond the end of the stream (" +
                           std::to_string(size) + " bytes wanted, " + std::to_string(Remaining()) + " left)");
  const std::uint8_t* p = readData_ + position_;
  position_ += size;
  return p;
}

// ---- writes ----

void ByteBuffer::WriteByte(std::uint8_t v) {
  RequireWriter("WriteByte");
  Put(&v, 1);
}

void ByteBuffer::WriteShort(std::uint16_t v) {
  RequireWriter("WriteShort");
  Put(&v, sizeof v);
}

void ByteBuffer::WriteInt(std::int32_t v) {
  RequireWriter("WriteInt");
  Put(&v, sizeof v);
}

void ByteBuffer::WriteLong(std::int64_t v) {
  RequireWriter("WriteLong");
  Put(&v, sizeof v);
}

void ByteBuffer::WriteFloat(float v) {
  RequireWriter("WriteFloat");
  const float wire = Reversed(v);
  Put(&wire, sizeof wire);
}

void ByteBuffer::WriteDouble(double v) {
  RequireWriter("WriteDouble");
  const double wire = Reversed(v);
  Put(&wire, sizeof wire);
}

void ByteBuffer::WriteString(std::string_view v) {
  RequireWriter("WriteString");
  // A longer text would get a wrapped count and desynchronise every field after it on the other side.
  if (v.size() > std::numeric_limits<std::uint16_t>::max())
    throw engine::ArgumentError("ByteBuffer.WriteString: the text has " + std::to_string(v.size()) +
                                " UTF-8 bytes, more than the 65535 a string can carry");
  // Exact after the test above; "é" goes out as 02 00 C3 A9.
  const auto count = static_cast<std::uint16_t>(v.size());
  Put(&count, sizeof count);
  Put(v.data(), v.size());
}

void ByteBuffer::WriteBytes(std::span<const std::uint8_t> v) {
  RequireWriter("WriteBytes");
  Put(v.data(), v.size());
}

void ByteBuffer::WriteBuffer(std::string_view bytes) {
  // No count goes out, while ReadBuffer expects a signed 32-bit one, so a caller pairing the two
  // writes it first with WriteInt.
  RequireWriter("WriteBuffer");
  Put(bytes.data(), bytes.size());
}

// ---- reads ----

std::uint8_t ByteBuffer::ReadByte() {
  RequireReader("ReadByte");
  return *Take(1);
}

std::uint16_t ByteBuffer::ReadShort() {
  RequireReader("ReadShort");
  std::uint16_t v;
  // Copied rather than read through a cast pointer, because the position need not be aligned for
  // the type.
  std::memcpy(&v, Take(sizeof v), sizeof v);
  return v;
}

std::int32_t ByteBuffer::ReadInt() {
  RequireReader("ReadInt");
  std::int32_t v;
  std::memcpy(&v, Take(sizeof v), sizeof v);
  return v;
}

std::int64_t ByteBuffer::ReadLong() {
  RequireReader("ReadLong");
  std::int64_t v;
  std::memcpy(&v, Take(sizeof v), sizeof v);
  return v;
}

float ByteBuffer::ReadFloat() {
  RequireReader("ReadFloat");
  float v;
  std::memcpy(&v, Take(sizeof v), sizeof v);
  return Reversed(v);
}

double ByteBuffer::ReadDouble() {
  RequireReader("ReadDouble");
  double v;
  std::memcpy(&v, Take(sizeof v), sizeof v);
  return Reversed(v);
}

std::string ByteBuffer::ReadString() {
  RequireReader("ReadString");
  std::uint16_t count;
  std::memcpy(&count, Take(sizeof count), sizeof count);
  // Clamped so that the Take below can't throw: a count of 10 with 4 bytes left gives 4. Only a
  // cut-off count is an error.
  const std::size_t n = std::min<std::size_t>(count, Remaining());
  return Quillmore::Encoding::GetString(std::span<const std::uint8_t>(Take(n), n));
}

std::vector<std::uint8_t> ByteBuffer::ReadBytes() {
  RequireReader("ReadBytes");
  std::int32_t count;
  std::memcpy(&count, Take(sizeof count), sizeof count);
  // Tested before the cast to size_t, which would turn -1 into a huge count and let the clamp take
  // everything left.
  if (count < 0) throw engine::ArgumentError("ByteBuffer.ReadBytes: negative count " + std::to_string(count));
  // The count comes from the peer: allocate only what the buffer really holds.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), Remaining());
  const std::uint8_t* p = Take(n);
  return std::vector<std::uint8_t>(p, p + n);
}

std::string ByteBuffer::ReadBuffer() {
  RequireReader("ReadBuffer");
  std::vector<std::uint8_t> bytes = ReadBytes();
  return std::string(bytes.begin(), bytes.end());
}

std::string ByteBuffer::ReadPbBuffer() {
  RequireReader("ReadPbBuffer");
  const std::size_t n = Remaining();
  const std::uint8_t* p = Take(n);
  return std::string(reinterpret_cast<const char*>(p), n);
}

// ---- others ----

std::vector<std::uint8_t> ByteBuffer::ToBytes() {
  RequireWriter("ToBytes");
  return bytes_;
}

void ByteBuffer::Flush() {
  RequireWriter("Flush");
}

void ByteBuffer::SeekToBegin() {
  if (mode_ == Mode::Closed) throw NullMemberError("ByteBuffer.SeekToBegin: the buffer is closed");
  // In a write buffer the bytes stay, so later writes overwrite from the start and ToBytes still
  // returns the full length.
  position_ = 0;
}

std::size_t ByteBuffer::HeldMemory() const {
  return mode_ == Mode::Read ? readSize_ : bytes_.capacity();
}

std::size_t LuaExternalBytes(const ByteBuffer& buffer) {
  return buffer.HeldMemory();
}

std::int32_t ByteBuffer::Length() const {
  if (mode_ == Mode::Closed) return 0;
  // Stops at 2147483647, so a larger size doesn't turn negative in the cast.
  return static_cast<std::int32_t>(std::min<std::size_t>(Size(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace Brimwick
