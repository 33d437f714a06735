#pragma once
// What the codec's two ways of reading a table write with: the encoding's numbers, an output that grows as
// the bytes come, and one scalar value of a field written from whatever reads it. Internal to the codec.

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/protobuf/pb_types.h"

namespace engine {

inline std::uint32_t PbZigZag32(std::int32_t n) {
  return (static_cast<std::uint32_t>(n) << 1) ^ static_cast<std::uint32_t>(n >> 31);
}
inline std::uint64_t PbZigZag64(std::int64_t n) {
  return (static_cast<std::uint64_t>(n) << 1) ^ static_cast<std::uint64_t>(n >> 63);
}

// A whole number within 2^53 of zero and within the bounds, as nearly every number given is: told by one
// conversion and back. Anything else needs the full checks.
constexpr double kPbExactDouble = 9007199254740992.0;
inline bool PbExactSigned(double d, std::int64_t lo, std::int64_t hi, std::int64_t& n) {
  if (!(d > -kPbExactDouble && d < kPbExactDouble)) return false;
  n = static_cast<std::int64_t>(d);
  return static_cast<double>(n) == d && n >= lo && n <= hi;
}
inline bool PbExactUnsigned(double d, std::uint64_t hi, std::uint64_t& n) {
  if (!(d >= 0 && d < kPbExactDouble)) return false;
  n = static_cast<std::uint64_t>(d);
  return static_cast<double>(n) == d && n <= hi;
}

// Decimal text that is a whole number of T's range and nothing else: std::errc() then,
// result_out_of_range beyond the range, invalid_argument for anything else (empty text included).
template <typename T>
std::errc PbWholeText(std::string_view s, T& n) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec == std::errc::result_out_of_range) return ec;
  return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? std::errc()
                                                                       : std::errc::invalid_argument;
}

inline char* PbPutVarint(char* p, std::uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<char>(static_cast<std::uint8_t>(v) | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}
inline char* PbPutFixed32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
  return p + 4;
}
inline char* PbPutFixed64(char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<char>(v >> (8 * i));
  return p + 8;
}

// The encoding written into a string: it starts at the string's capacity (so a kept string's room is
// reused) and grows by doubling; Finish trims it to what was written.
class PbWriter {
 public:
  // Bytes a number and its tag may take.
  static constexpr std::size_t kValueRoom = 16;

  explicit PbWriter(std::string& out) : out_(out) {
    out_.resize(out_.capacity() > 256 ? out_.capacity() : 256);
  }

  std::size_t Size() const { return size_; }
  // Room for `n` more bytes; the pointer to the next one, valid until the next call that makes room.
  char* Room(std::size_t n) {
    if (size_ + n > out_.size()) [[unlikely]]
      Grow(n);
    return out_.data() + size_;
  }
  // What was written up to `end`, a pointer into the last room made.
  void End(char* end) { size_ = static_cast<std::size_t>(end - out_.data()); }
  // Drops what was written since `size`.
  void Rewind(std::size_t size) { size_ = size; }

  void Varint(std::uint64_t v) { End(PbPutVarint(Room(10), v)); }
  void Bytes(const char* data, std::size_t size) {
    std::memcpy(Room(size), data, size);
    size_ += size;
  }
  void Tag(std::uint32_t number, PbWireType wire) { Varint((std::uint64_t{number} << 3) | wire); }
  // `f`'s own tag: that of its values, or of its packed run.
  void PutTag(const PbFieldPlan& f) {
    std::memcpy(Room(sizeof f.tagBytes), f.tagBytes, sizeof f.tagBytes);
    size_ += f.tagSize;
  }

  // A length-delimited part: one byte is kept for its length, and the part moves when it needs more.
  std::size_t BeginLength() {
    Room(1);
    return size_++;
  }
  void EndLength(std::size_t mark) {
    const std::size_t length = size_ - mark - 1;
    int n = 1;
    for (std::size_t v = length; v >= 0x80; v >>= 7) ++n;
    if (n > 1) {
      Room(static_cast<std::size_t>(n - 1));
      std::memmove(out_.data() + mark + n, out_.data() + mark + 1, length);
      size_ += static_cast<std::size_t>(n - 1);
    }
    PbPutVarint(out_.data() + mark, length);
  }

  void Finish() { out_.resize(size_); }

 private:
  [[gnu::noinline]] void Grow(std::size_t n) {
    out_.resize(out_.size() * 2 > size_ + n ? out_.size() * 2 : size_ + n);
  }

  std::string& out_;
  std::size_t size_ = 0;
};

// Writes one value of `f`'s kind after the first `tagSize` bytes of its tag; with `skipZero` a zero value
// writes nothing, tag included. `read` gives the value as the field needs it, or false:
//   Signed(f, lo, hi, i)  Unsigned(f, hi, n)  Number(f, d)  Boolean(f, b)  Enum(f, i)  Text(f, s)
//   NotScalar(f)
// A number is written in place, with room for the tag and the longest number made once; the output grows
// past it only once the value is taken.
template <typename Read>
[[gnu::always_inline]] inline bool PbWriteValue(PbWriter& w, const PbFieldPlan& f, int tagSize, bool skipZero,
                                                Read& read) {
  const std::size_t start = w.Size();
  char* p = w.Room(PbWriter::kValueRoom);
  std::memcpy(p, f.tagBytes, 8);
  p += tagSize;
  std::uint64_t bits = 0;  // what tells a zero value
  std::int64_t i = 0;
  switch (f.kind) {
    case PbKind::Int32:
      if (!read.Signed(f, INT32_MIN, INT32_MAX, i)) return false;
      bits = static_cast<std::uint64_t>(i);
      p = PbPutVarint(p, bits);
      break;
    case PbKind::SFixed32:
      if (!read.Signed(f, INT32_MIN, INT32_MAX, i)) return false;
      bits = static_cast<std::uint32_t>(i);
      p = PbPutFixed32(p, static_cast<std::uint32_t>(bits));
      break;
    case PbKind::SInt32:
      if (!read.Signed(f, INT32_MIN, INT32_MAX, i)) return false;
      bits = PbZigZag32(static_cast<std::int32_t>(i));
      p = PbPutVarint(p, bits);
      break;
    case PbKind::Int64:
      if (!read.Signed(f, INT64_MIN, INT64_MAX, i)) return false;
      bits = static_cast<std::uint64_t>(i);
      p = PbPutVarint(p, bits);
      break;
    case PbKind::SFixed64:
      if (!read.Signed(f, INT64_MIN, INT64_MAX, i)) return false;
      bits = static_cast<std::uint64_t>(i);
      p = PbPutFixed64(p, bits);
      break;
    case PbKind::SInt64:
      if (!read.Signed(f, INT64_MIN, INT64_MAX, i)) return false;
      bits = PbZigZag64(i);
      p = PbPutVarint(p, bits);
      break;
    case PbKind::UInt32:
      if (!read.Unsigned(f, UINT32_MAX, bits)) return false;
      p = PbPutVarint(p, bits);
      break;
    case PbKind::Fixed32:
      if (!read.Unsigned(f, UINT32_MAX, bits)) return false;
      p = PbPutFixed32(p, static_cast<std::uint32_t>(bits));
      break;
    case PbKind::UInt64:
      if (!read.Unsigned(f, UINT64_MAX, bits)) return false;
      p = PbPutVarint(p, bits);
      break;
    case PbKind::Fixed64:
      if (!read.Unsigned(f, UINT64_MAX, bits)) return false;
      p = PbPutFixed64(p, bits);
      break;
    case PbKind::Float: {
      double d = 0;
      if (!read.Number(f, d)) return false;
      // Beyond the float range the value is an infinity, spelled out: the plain conversion is undefined.
      const float x = std::abs(d) > FLT_MAX && std::isfinite(d) ? (d > 0 ? HUGE_VALF : -HUGE_VALF)
                                                                : static_cast<float>(d);
      std::uint32_t b = 0;
      std::memcpy(&b, &x, 4);
      bits = b;
      p = PbPutFixed32(p, b);
      break;
    }
    case PbKind::Double: {
      double d = 0;
      if (!read.Number(f, d)) return false;
      std::memcpy(&bits, &d, 8);
      p = PbPutFixed64(p, bits);
      break;
    }
    case PbKind::Bool: {
      bool b = false;
      if (!read.Boolean(f, b)) return false;
      bits = b ? 1 : 0;
      *p++ = static_cast<char>(bits);
      break;
    }
    case PbKind::Enum:
      if (!read.Enum(f, i)) return false;
      bits = static_cast<std::uint64_t>(i);
      p = PbPutVarint(p, bits);
      break;
    case PbKind::String:
    case PbKind::Bytes: {
      std::string_view s;
      if (!read.Text(f, s)) return false;
      if (skipZero && s.empty()) {
        w.Rewind(start);
        return true;
      }
      w.End(PbPutVarint(p, s.size()));
      w.Bytes(s.data(), s.size());
      return true;
    }
    case PbKind::Message:
    case PbKind::Group:
      return read.NotScalar(f);
  }
  if (skipZero && bits == 0)
    w.Rewind(start);
  else
    w.End(p);
  return true;
}

}  // namespace engine
