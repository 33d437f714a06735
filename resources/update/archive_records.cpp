/*
 * Writes records into one run of bytes and cuts such a run back into records. The Reader is a
 * state machine going from name length to name, length and bytes, then round again. Its state
 * lives in members, so a fed piece may end anywhere, even inside a length. Record bytes pass to
 * the sink straight from the piece, without being gathered. Finish must follow the last Feed, as
 * it tells a cut-off record from one still arriving. Read drives the same Reader with a single
 * piece.
 */
#include "resources/update/archive_records.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "engine/log/error.h"

namespace Brimwick {
namespace {

// The Reader takes a record's length as signed, so a larger one would come back negative and be
// refused.
constexpr std::uint64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

void Put7BitLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
  while (value >= 0x80) {
    // The cast keeps the low eight bits, with the high bit marking that more follow: 300 is
    // written as 0xAC, 0x02.
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

std::vector<std::uint8_t> ArchiveRecords::Encode(const std::vector<ArchiveRecord>& records) {
  std::vector<std::uint8_t> out;
  for (const ArchiveRecord& r : records) {
    if (r.name.size() > kMaxLength || r.bytes.size() > kMaxLength)
      throw engine::ArgumentError(fmt::format("The archive record \"{}\" is too long", r.name));
    Put7BitLength(out, static_cast<std::uint32_t>(r.name.size()));
    out.insert(out.end(), r.name.begin(), r.name.end());
    const auto length = static_cast<std::uint32_t>(r.bytes.size());
    // Shifting fixes the byte order whatever the machine's own: 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

void ArchiveRecords::Reader::Feed(std::span<const std::uint8_t> piece) {
  std::size_t at = 0;
  while (at < piece.size()) {
    switch (part_) {
      case Part::NameLength: {
        // At most five 7-bit groups, as a 32-bit count needs.
        if (shift_ > 28)
          throw engine::FormatError(fmt::format("The name length of archive record {} is too long", index_));
        const std::uint8_t b = piece[at++];
        // Computed in 64 bits because a fifth group, shifted by 28, can pass 32 bits and would
        // lose its top before the limit check. For 0xAC, 0x02 the value goes from 44 to 44 + 256 =
        // 300.
        const std::uint64_t length = nameLength_ | std::uint64_t{b & 0x7Fu} << shift_;
        shift_ += 7;
        if (length > MaxNameLength)
          throw engine::FormatError(
              fmt::format("The name of archive record {} is longer than {} bytes", index_, MaxNameLength));
        nameLength_ = static_cast<std::uint32_t>(length);
        if ((b & 0x80) != 0) break;
        if (nameLength_ == 0)
          throw engine::FormatError(fmt::format("Archive record {} has an empty name", index_));
        name_.clear();
        part_ = Part::Name;
        break;
      }
      case Part::Name: {
        // At least one byte is taken, as the name is unfinished and the piece is not used up, so
        // the loop moves on.
        const std::size_t take = std::min<std::size_t>(nameLength_ - name_.size(), piece.size() - at);
        name_.append(reinterpret_cast<const char*>(piece.data() + at), take);
        at += take;
        if (name_.size() == nameLength_) {
          lengthHave_ = 0;
          part_ = Part::Length;
        }
        break;
      }
      case Part::Length: {
        length_[lengthHave_++] = piece[at++];
        if (lengthHave_ < 4) break;
        const std::uint32_t raw = std::uint32_t{length_[0]} | std::uint32_t{length_[1]} << 8 |
                                  std::uint32_t{length_[2]} << 16 | std::uint32_t{length_[3]} << 24;
        if (static_cast<std::int32_t>(raw) < 0)
          throw engine::FormatError(fmt::format("The archive record \"{}\" has the negative length {}", name_,
                                                static_cast<std::int32_t>(raw)));
        left_ = raw;
        sink_.Begin(name_, raw);
        part_ = Part::Bytes;
        // An empty record ends here because the Bytes case needs further input to run; at the end
        // of the content, End would otherwise wait for Finish.
        if (left_ == 0) {
          sink_.End();
          ++index_;
          nameLength_ = 0;
          shift_ = 0;
          part_ = Part::NameLength;
        }
        break;
      }
      case Part::Bytes: {
        const std::size_t take = std::min<std::size_t>(left_, piece.size() - at);
        // A 10-byte record fed as 4 and then 6 bytes makes two calls, with left_ going from 10 to
        // 6 to 0.
        sink_.Bytes(piece.subspan(at, take));
        at += take;
        left_ -= static_cast<std::uint32_t>(take);
        if (left_ == 0) {
          sink_.End();
          ++index_;
          // The next name length is built by OR-ing into these, so leftovers would corrupt it.
          nameLength_ = 0;
          shift_ = 0;
          part_ = Part::NameLength;
        }
        break;
      }
    }
  }
}

void ArchiveRecords::Reader::Finish() {
  switch (part_) {
    case Part::NameLength:
      // A shift of 0 means the content ended between records, or was empty, which is a proper end.
      if (shift_ > 0)
        throw engine::FormatError(fmt::format("The name length of archive record {} is cut off", index_));
      return;
    case Part::Name:
      throw engine::FormatError(
          fmt::format("The name of archive record {} ({} bytes) is cut off", index_, nameLength_));
    case Part::Length:
      throw engine::FormatError(fmt::format("The length of archive record \"{}\" is cut off", name_));
    case Part::Bytes:
      // A last record cut short keeps the bytes that are there.
      sink_.End();
      ++index_;
      // Back in the starting state, a second Finish does nothing.
      part_ = Part::NameLength;
      nameLength_ = 0;
      shift_ = 0;
      return;
  }
}

void ArchiveRecords::Read(
    std::span<const std::uint8_t> content,
    const std::function<void(std::string_view name, std::span<const std::uint8_t> bytes)>& record) {
  // Fed whole, each record's bytes arrive as one view into `content`.
  struct Collect : ArchiveRecordSink {
    const std::function<void(std::string_view, std::span<const std::uint8_t>)>& record;
    explicit Collect(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& r)
        : record(r) {}
    std::string name;
    std::span<const std::uint8_t> bytes;
    void Begin(std::string_view n, std::uint32_t) override {
      name = n;
      bytes = {};
    }
    // Replacing the view is enough because Feed runs once here; a record without bytes keeps the
    // empty view from Begin.
    void Bytes(std::span<const std::uint8_t> b) override { bytes = b; }
    void End() override { record(name, bytes); }
  } collect(record);
  Reader reader(collect);
  reader.Feed(content);
  reader.Finish();
}

}  // namespace Brimwick
